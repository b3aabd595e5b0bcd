#include "ui/qt/qt_pump.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/pump.h"

namespace orvane::ui {

void InstallQtPump() {
    platform::SetPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    // A zero-time timer: the call runs once the loop (or a modal one inside it) is back.
    platform::SetPoster([](platform::PostedCall call) {
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(call));
    });
}

void RemoveQtPump() {
    platform::SetPump({});
    platform::SetPoster({});
}

}  // namespace orvane::ui
