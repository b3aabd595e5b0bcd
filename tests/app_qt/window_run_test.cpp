// The patcher's window from start to game start, through the Qt face, against the nginx and
// vsftpd that the test run starts: the check, the update, force and exit buttons with their
// questions, the label and gauge, the start of the launcher. Offscreen; the player's answers,
// the server dialog and the process start are the seams'.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/qt/form1_view_qt.h"
#include "app/tform1.h"
#include "platform/process.h"
#include "platform/user_prompt.h"
#include "tests/support/gzip_writer.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"
#include "ui/qt/image_button.h"
#include "ui/qt/main_window_view.h"
#include "ui/qt/qt_pump.h"
#include "update/package_writer.h"

namespace orvane::app {
namespace {

using test::TempDir;

constexpr const char* kExitQuestion = "Are you sure to exit ?";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    std::ofstream(path, std::ios::binary) << bytes;
}

template <typename Done>
bool WaitFor(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 120000)
            return false;
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// Message boxes recorded; questions answered from a script (No once it runs out).
class ScriptedPrompt final : public platform::IUserPrompt {
public:
    ScriptedPrompt() : m_previous(platform::SetUserPrompt(this)) {}
    ~ScriptedPrompt() override { platform::SetUserPrompt(m_previous); }

    void ShowMessage(std::string_view text, platform::Charset) override {
        messages.emplace_back(text);
    }
    void ShowError(std::string_view text, platform::Charset) override {
        messages.emplace_back(text);
    }
    bool AskYesNo(std::string_view text, platform::Charset) override {
        questions.emplace_back(text);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<bool> answers;
    std::vector<std::string> messages;
    std::vector<std::string> questions;

private:
    platform::IUserPrompt* m_previous;
};

// What a server holds for the game: three entries, one of each kind.
struct Published {
    std::string readme = "Orvane readme\r\n";
    std::string map = std::string(5000, 'm');
    std::string music = std::string(3000, 's');
    std::string sky = "sky texture\r\n";

    // The served files below `root`, and their update3.dat.
    void WriteTo(const std::string& root) const {
        const std::string package =
            update::BuildPackage({{"data\\map.dat", map}, {"data\\sound\\music.dat", music}});
        const std::string packageGz = test::GzipMember(package);
        const std::string skyGz = test::GzipMember(sky);
        WriteAll(root + "maps.gz", packageGz);
        WriteAll(root + "sky.gz", skyGz);
        WriteAll(root + "readme.txt", readme);
        WriteAll(root + "update3.dat",
                 "ORVANE UPDATE LIST\r\n"
                 "C maps.gz maps.pak 1 " +
                     std::to_string(packageGz.size()) +
                     "\r\n"
                     "E sky.gz textures\\sky.tex 1 " +
                     std::to_string(skyGz.size()) +
                     "\r\n"
                     "O readme.txt readme.txt 1 " +
                     std::to_string(readme.size()) + "\r\n");
        WriteAll(root + "bulletin.htm",
                 "<html><head><meta charset=\"utf-8\"></head><body>served news</body></html>");
    }
};

class WindowRun : public ::testing::Test {
protected:
    WindowRun() : m_dialogs(m_scripted) {
        const QDir skin(QStringLiteral(ORVANE_SOURCE_DIR "/resources/skin/FTP"));
        for (const QString& name : skin.entryList(QDir::Files)) {
            QDir().mkpath(QString::fromStdString(game.Path() + "FTP"));
            QFile::copy(skin.filePath(name), QString::fromStdString(game.Path() + "FTP/") + name);
        }
        ui::InstallQtPump();
        platform::SetStartRecorder([this](const platform::StartRequest& request) {
            starts.push_back(request);
            return true;
        });
    }
    ~WindowRun() override {
        form.reset();
        view.reset();
        window.reset();
        platform::SetStartRecorder({});
        ui::RemoveQtPump();
    }

    // An HTTP server line for a folder of its own on the test run's nginx.
    std::string ServeOverHttp(const Published& published) {
        const char* dir = ORVANE_NGINX_DIR;
        const std::string port = ReadAll(std::string(dir) + "/port");
        if (port.empty())
            return {};
        const std::string folder =
            "app-qt-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        published.WriteTo(std::string(dir) + "/www/" + folder + "/");
        return "Web 127.0.0.1:" + port.substr(0, port.find('\n')) + "/" + folder + " 80 8000 -";
    }

    // An FTP server line for the test run's vsftpd, its login folder holding `published`.
    std::string ServeOverFtp(const Published& published) {
        const char* dir = ORVANE_VSFTPD_DIR;
        std::istringstream address(ReadAll(std::string(dir) + "/address"));
        std::string host, port;
        if (!(address >> host >> port) || port != "21")
            return {};
        published.WriteTo(std::string(dir) + "/root/");
        return "Ftp " + host + " 21 8000 anonymous";
    }

    // Opens the window on a game directory whose isp0.dat holds `serverLine`, and waits
    // until the check has come to an end.
    void OpenAndCheck(const std::string& serverLine) {
        // The texts below are the English ones.
        ::setenv("LC_ALL", "C", 1);
        form.reset();
        view.reset();
        game.Write("isp0.dat", serverLine + "\r\nend\r\n");
        game.Write("isp1.dat", "0\r\n");
        window = std::make_unique<ui::TForm1View>();
        view = std::make_unique<QtForm1View>(*window);
        form = std::make_unique<TForm1>(*view, game.Path());
        form->SetExitFunction([this](int code) { exitCodes.push_back(code); });
        view->Bind(*form);
        form->FormCreate();
        window->show();
        ASSERT_TRUE(WaitFor([&] { return form->LastCheck() != CheckOutcome::NotRun; }))
            << "the check did not end";
    }

    std::string Label3() const { return window->Label3->text().toStdString(); }

    TempDir game;
    ScriptedPrompt prompt;
    ui::ScriptedDialogs m_scripted;
    ui::ScopedDialogs m_dialogs;
    std::vector<platform::StartRequest> starts;
    std::vector<int> exitCodes;
    std::unique_ptr<ui::TForm1View> window;
    std::unique_ptr<QtForm1View> view;
    std::unique_ptr<TForm1> form;
};

// A fresh install over HTTP: the count, the update button, the finished run, the start.
TEST_F(WindowRun, FreshInstallOverHttpThenStart) {
    const Published published;
    const std::string line = ServeOverHttp(published);
    ASSERT_FALSE(line.empty()) << "nginx of the test run is not there";
    OpenAndCheck(line);
    ASSERT_EQ(form->LastCheck(), CheckOutcome::FilesPending)
        << testing::PrintToString(prompt.messages);
    EXPECT_EQ(Label3(), "3files remain to be updated");
    EXPECT_EQ(window->Label4->text().toStdString(), "0%");
    EXPECT_FALSE(window->Image3->isVisible());
    EXPECT_TRUE(window->Button1->isEnabled());
    EXPECT_TRUE(window->WebBrowser1->isVisible());

    QTest::mouseClick(window->Image2, Qt::LeftButton);
    ASSERT_TRUE(
        WaitFor([&] { return !form->RunGoesOn() && form->LastRun() != RunOutcome::NotRun; }));
    EXPECT_EQ(form->LastRun(), RunOutcome::Finished) << testing::PrintToString(prompt.messages);
    EXPECT_EQ(Label3(), "files updated");
    EXPECT_TRUE(window->Image3->isVisible());
    EXPECT_EQ(window->Gauge1->value(), window->Gauge1->maximum()) << "the last file is whole";
    EXPECT_EQ(ReadAll(game.Path() + "data/map.dat"), published.map);
    EXPECT_EQ(ReadAll(game.Path() + "data/sound/music.dat"), published.music);
    EXPECT_EQ(ReadAll(game.Path() + "textures/sky.tex"), published.sky);
    EXPECT_EQ(ReadAll(game.Path() + "readme.txt"), published.readme);
    const std::string installed = ReadAll(game.Path() + "update2.dat");
    EXPECT_NE(installed.find("textures\\sky.tex 1\r\n"), std::string::npos) << installed;
    EXPECT_TRUE(prompt.messages.empty()) << testing::PrintToString(prompt.messages);

    // The start button (a click: the left button released over it) starts the launcher,
    // found whatever the case of its name.
    game.Write("PlayGate.exe", "#!/bin/sh\n");
    QTest::mouseClick(window->Image3, Qt::LeftButton);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].commandLine, '"' + game.Path() + "PlayGate.exe\" sss");
    EXPECT_TRUE(form->IsClosing());
    EXPECT_FALSE(window->isVisible());

    // The next start finds nothing to update: the start button instead of the update button,
    // and update2.dat is left as it is at the close.
    OpenAndCheck(line);
    ASSERT_EQ(form->LastCheck(), CheckOutcome::NothingToUpdate);
    EXPECT_EQ(Label3(), "No files updateing needed");
    EXPECT_TRUE(window->Image3->isVisible());
    EXPECT_FALSE(window->Button1->isEnabled());
    game.Write("update2.dat", installed + "marker 1\r\n");
    view->CloseWindow();
    EXPECT_EQ(ReadAll(game.Path() + "update2.dat"), installed + "marker 1\r\n");
}

// "Other", the dialog's last entry, chosen in the window's server dialog: no line is taken as
// the choice, the servers are tried until one gives its list (one without update3.dat is
// passed over), the choice is stored as the player left it, and the run installs the game.
TEST_F(WindowRun, OtherChosenInTheDialogTriesTheServersUntilOneGivesTheList) {
    const Published published;
    const std::string live = ServeOverHttp(published);
    ASSERT_FALSE(live.empty()) << "nginx of the test run is not there";
    // The same nginx, a folder that holds no update list ("Web HOST:PORT/FOLDER 80 ...").
    const std::size_t url = live.find(' ') + 1;
    const std::string empty =
        "Empty " + live.substr(url, live.find(" 80 ") - url) + "-none 80 8000 -";
    m_scripted.serverAnswers = {{2, true}};  // after the two servers: "Other"
    OpenAndCheck(empty + "\r\n" + live);
    ASSERT_EQ(m_scripted.serverDialogsShown, 1);
    ASSERT_EQ(form->LastCheck(), CheckOutcome::FilesPending)
        << testing::PrintToString(prompt.messages);
    EXPECT_TRUE(prompt.messages.empty()) << testing::PrintToString(prompt.messages);
    EXPECT_EQ(ReadAll(game.Path() + "isp1.dat"), "2\r\n");

    QTest::mouseClick(window->Image2, Qt::LeftButton);
    ASSERT_TRUE(
        WaitFor([&] { return !form->RunGoesOn() && form->LastRun() != RunOutcome::NotRun; }));
    EXPECT_EQ(form->LastRun(), RunOutcome::Finished) << testing::PrintToString(prompt.messages);
    EXPECT_EQ(Label3(), "files updated");
    EXPECT_EQ(ReadAll(game.Path() + "readme.txt"), published.readme);
    EXPECT_EQ(ReadAll(game.Path() + "textures/sky.tex"), published.sky);
}

// The exit button asks first; No leaves everything as it was, Yes closes.
TEST_F(WindowRun, ExitAsksAndOnlyYesCloses) {
    const std::string line = ServeOverHttp(Published{});
    ASSERT_FALSE(line.empty()) << "nginx of the test run is not there";
    OpenAndCheck(line);
    ASSERT_EQ(form->LastCheck(), CheckOutcome::FilesPending);

    prompt.answers = {false};
    QTest::mouseClick(window->Image4, Qt::LeftButton);
    ASSERT_EQ(prompt.questions, std::vector<std::string>{kExitQuestion});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(form->IsClosing());
    EXPECT_EQ(Label3(), "3files remain to be updated");
    // The button shows its up bitmap again after the answer.
    EXPECT_EQ(window->Image4->CurrentName(), window->Image4->UpName());

    prompt.answers = {true};
    QTest::mouseClick(window->Image4, Qt::LeftButton);
    EXPECT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(Label3(), "please wait...");
    EXPECT_TRUE(form->IsClosing());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(starts.empty()) << "exit starts no game";
}

// The force-update button asks first; Yes downloads every file again, also those that are
// up to date.
TEST_F(WindowRun, ForceUpdateAsksAndRedownloadsEverything) {
    const Published published;
    const std::string line = ServeOverHttp(published);
    ASSERT_FALSE(line.empty()) << "nginx of the test run is not there";
    OpenAndCheck(line);
    QTest::mouseClick(window->Image2, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form->LastRun() == RunOutcome::Finished; }));
    ASSERT_TRUE(window->Image3->isVisible());
    // Damage an installed file behind the patcher's back: only a forced run mends it.
    WriteAll(game.Path() + "textures/sky.tex", "damaged");

    prompt.answers = {false};
    QTest::mouseClick(window->Image1, Qt::LeftButton);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].rfind("After pushing \"Compulsive update\" button", 0), 0u);
    EXPECT_EQ(ReadAll(game.Path() + "textures/sky.tex"), "damaged");

    prompt.answers = {true};
    QTest::mouseClick(window->Image1, Qt::LeftButton);
    ASSERT_EQ(prompt.questions.size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return !form->Forcing() && form->StartShown(); }));
    EXPECT_EQ(ReadAll(game.Path() + "textures/sky.tex"), published.sky);
    EXPECT_EQ(Label3(), "files updated");
    EXPECT_TRUE(prompt.messages.empty()) << testing::PrintToString(prompt.messages);
}

// Over FTP: the news page comes along and is shown, and the run installs the files.
TEST_F(WindowRun, FreshInstallOverFtpShowsTheServedNews) {
    const Published published;
    const std::string line = ServeOverFtp(published);
    if (line.empty())
        GTEST_SKIP() << "vsftpd of the test run is not on port 21 (needs root)";
    OpenAndCheck(line);
    ASSERT_EQ(form->LastCheck(), CheckOutcome::FilesPending)
        << testing::PrintToString(prompt.messages);
    EXPECT_EQ(window->WebBrowser1->toPlainText().trimmed().toStdString(), "served news");
    QTest::mouseClick(window->Image2, Qt::LeftButton);
    ASSERT_TRUE(
        WaitFor([&] { return !form->RunGoesOn() && form->LastRun() != RunOutcome::NotRun; }));
    EXPECT_EQ(form->LastRun(), RunOutcome::Finished) << testing::PrintToString(prompt.messages);
    EXPECT_EQ(ReadAll(game.Path() + "data/map.dat"), published.map);
    EXPECT_EQ(Label3(), "files updated");
}

}  // namespace
}  // namespace orvane::app
