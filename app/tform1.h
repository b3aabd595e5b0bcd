#pragma once

// The main window's logic, TForm1: the program-wide state and every handler of the launcher
// shell (start-up, the connection and update check, the update run, exit and game start).
// It includes no toolkit: a face (Qt, Win32, console) implements IForm1View and calls the
// handlers below for its events. Everything runs on one thread; any wait may pump, so every
// handler re-checks the state it relies on after a call that may have pumped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form1_view.h"
#include "update/ftp_config.h"
#include "update/update_list.h"

namespace orvane::net {
class FtpClient;
class HttpClient;
}  // namespace orvane::net

namespace orvane::app {

// The window's title: a second copy of the program that finds a window of this title yields
// to it (see the entry point).
inline constexpr std::string_view kMainWindowTitle = "OVftpup";
// The application title: task bar and plain message boxes.
inline constexpr std::string_view kApplicationTitle = "Orvane Ftp";
// The window's fixed size.
inline constexpr int kFormWidth = 696;
inline constexpr int kFormHeight = 600;

// Values of TForm1::Stage.
inline constexpr int kStageNothingFetched = 0;
inline constexpr int kStageListFetchedOverHttp = 1;
inline constexpr int kStageNothingToUpdate = 2;
inline constexpr int kStageUpdating = 3;
inline constexpr int kStageUpdated = 4;

// The placement of the 696 x 600 window on a display: centred across, a third of the free
// height down, both divisions truncating toward zero (negative on a small display).
struct FormPosition {
    int left = 0;
    int top = 0;
};
FormPosition FormPlacement(ScreenSize screen);

// Ends the process at once with the exit code, without returning to the event loop.
using ExitFunction = std::function<void(int code)>;
// The default: flushes the standard streams and ends the process.
void ExitProcessNow(int code);

class TForm1 {
public:
    // `appDir`: native, with its trailing separator. The view must outlive the form.
    TForm1(IForm1View& view, std::string appDir);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // --- Window events (called by the face) ---------------------------------------------
    // Creation: settings, placement, agreement, language, skin, buffers, in that order.
    void FormCreate();
    void FormShow();
    // The resize event; also the start of the once-only connection and update check.
    void FormResize();
    // Timer1's tick, every 1000 ms from creation on.
    void Timer1Timer();
    // The close event; every close passes here once (a second call does nothing).
    void FormClose();
    void FormDestroy();

    // --- Buttons ------------------------------------------------------------------------
    void Image2MouseUp();  // update
    void Image1MouseUp();  // forced complete update, after its question
    void Button1Click();   // the update run
    void Button4Click();   // exit, after its question (Image4 and Button4)
    void Image3Click();    // start the game
    void Image6Click();    // home page
    void Image7Click();    // account page

    // --- Seams --------------------------------------------------------------------------
    // How FormClose ends the process at once while a client is still connected.
    void SetExitFunction(ExitFunction exitFunction);

    // --- Program-wide state (read by the faces and by tests; written only by TForm1) -----
    std::string AppDir;
    update::RFtpConfigType FtpConfig;
    char LangCode = 0;
    bool AgreementDeclined = false;
    bool AbortRequested = false;
    bool CheckPending = false;
    bool TimerArmed = false;
    bool ProgressEnabled = false;
    bool Connected = false;
    bool HttpMode = false;
    bool LocalListSaved = false;
    bool ForceUpdating = false;
    bool EntryApplied = false;
    int Stage = kStageNothingFetched;
    std::string HttpBaseUrl;
    // The update lists (ServerList, LocalList, TodoList, PendingNames, ListBuilt): none until
    // the check has built them, none again once the close has freed them.
    std::unique_ptr<update::UpdateLists> Lists;
    // The FTP client in use; replaced at every FTP attempt. A replaced client is never freed
    // inside one of its own operations: it waits in a graveyard until the next safe point.
    std::unique_ptr<net::FtpClient> FtpClient;
    // The names the FTP server listed (ListBox3).
    std::vector<std::string> FtpListing;
    // Created by FormCreate, freed by FormDestroy.
    std::unique_ptr<std::string> HttpBuffer;
    std::unique_ptr<std::string> WorkBuffer;
    // Button1's enabled state (it gates the update button) and Image3's visibility.
    bool Button1Enabled = true;
    bool StartVisible = false;
    // The window has begun to close: no handler touches the lists any more.
    bool Closing = false;

private:
    IForm1View& m_view;
    ExitFunction m_exit;
};

}  // namespace orvane::app
