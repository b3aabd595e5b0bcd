/*
 * Hooks Qt's event processing into the platform pump, or puts an empty pump there.
 */
#include "ui/qt/qt_pump.h"

#include <QCoreApplication>

#include "platform/pump.h"

namespace orvane::ui {

void InstallQtPump() {
    platform::SetPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

void RemoveQtPump() {
    platform::SetPump({});
}

}  // namespace orvane::ui
