#pragma once

namespace orvane::ui {

// Installs the application's event processing as the message pump of the blocking waits
// (platform::SetPump): each pump call handles the events that are waiting, once. Calls
// posted with platform::PostCall become zero-time timers of the application.
void InstallQtPump();

// Removes both again.
void RemoveQtPump();

}  // namespace orvane::ui
