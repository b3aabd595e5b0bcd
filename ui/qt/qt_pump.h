#pragma once

namespace orvane::ui {

// Installs the application's event processing as the message pump of the blocking waits
// (platform::SetPump): each pump call handles the events that are waiting, once.
void InstallQtPump();

// Removes it again.
void RemoveQtPump();

}  // namespace orvane::ui
