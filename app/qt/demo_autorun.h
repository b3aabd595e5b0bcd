#pragma once

// The demo's hands on the window: with ORVANE_DEMO_AUTORUN=1 in the environment the window
// plays the player itself. It confirms the server dialog, presses the update button once the
// check shows files to update, and the start button once it is shown, each by a mouse click
// on the button as a player would; it answers message boxes (Yes to a question) and writes
// their texts to standard error. With ORVANE_DEMO_SCREENSHOTS=DIR it saves a picture of the
// window before each press in DIR. A run that has not ended after two minutes is closed.

#include <QObject>
#include <QString>
#include <memory>

class QTimer;
class QWidget;

namespace orvane::app {

class QtForm1View;
class TForm1;

class DemoAutorun final : public QObject {
    Q_OBJECT

public:
    // The autorun the environment asks for, or null.
    static std::unique_ptr<DemoAutorun> FromEnvironment(QtForm1View& view, TForm1& form);

    DemoAutorun(QtForm1View& view, TForm1& form, QString screenshotDir);
    ~DemoAutorun() override;

    // True when a message box was shown or the run had to be closed.
    bool Failed() const { return m_failed; }

private:
    void Poll();
    void Press(QWidget* button, const char* name);
    void Shoot(const char* name);

    QtForm1View& m_view;
    TForm1& m_form;
    QString m_screenshotDir;
    QTimer* m_poll = nullptr;
    int m_polls = 0;
    int m_settle = 0;  // polls to wait before the next press, so that a viewer sees each step
    int m_startSeen = 0;
    bool m_serverConfirmed = false;
    bool m_updatePressed = false;
    bool m_startPressed = false;
    bool m_failed = false;
};

}  // namespace orvane::app
