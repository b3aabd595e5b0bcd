#include "ui/qt/qt_pump.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/pump.h"

namespace orvane::ui {

void InstallQtPump() {
    platform::SetPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    // A queued call on the application object, which lives on the window's thread: it runs
    // there once the loop (or a modal one inside it) is back, posted from any thread, and
    // calls queued to one object run in the order they were queued.
    platform::SetPoster([](platform::PostedCall call) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call),
                                  Qt::QueuedConnection);
    });
}

void RemoveQtPump() {
    platform::SetPump({});
    platform::SetPoster({});
}

}  // namespace orvane::ui
