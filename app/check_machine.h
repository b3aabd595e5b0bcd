#pragma once

// The connection and update check as explicit steps: its phases, the events that can reach it
// while it runs, and what each event does in each phase. TForm1 runs one step per call that the
// face's event loop delivers (platform::PostCall), so a close or a button between or inside
// steps is decided here, in one table, instead of after every wait.

#include <exception>
#include <functional>
#include <string_view>

namespace orvane::app {

// Where the check stands. Each running phase is one step: one bounded piece of work, at most
// one wait for the player, or one network operation, which runs on a thread of its own while
// the event loop goes on; the step goes on with its result once it has arrived.
enum class CheckPhase {
    Idle,           // not begun: FormResize has not started it yet
    Settings,       // the trust key and the record of accepted lists are looked at
    ServerDialog,   // the server dialog, shown until the player closes it
    ServerOrder,    // the order of the servers from the choice
    TryServer,      // the server at the current place: an FTP login or the HTTP get of the list
    HttpSignature,  // over HTTP with a trust key: update3.sig fetched
    FtpListing,     // the name list of the FTP server that logged in
    FtpNextServer,  // that server had no update3.dat: the next line tried over FTP
    FtpList,        // update3.dat downloaded over FTP (to a temporary with a trust key)
    FtpSignature,   // with a trust key: update3.sig downloaded when listed
    VerifyList,     // with a trust key: the list checked against its signature and serial
    FtpNews,        // bulletin.htm downloaded when the server listed it
    Compare,        // update2.dat made when missing, read and compared with the list
    Compared,       // the lists taken, or the box when update2.dat could not be read
    Result,         // the count, the buttons and the news page
    NoUsableList,   // no server gave a usable list: the box that says why
    Ready,          // ended with the count or the start button shown
    Failed,         // ended with a box that said why
    Stopped,        // ended by a close or a confirmed exit before it was done
};

// What can reach the check from outside while it may be running. A resize or a tick of
// Timer1 is none: once the check has begun, FormResize only places the news view.
enum class CheckEvent {
    Close,          // the window closes (FormClose)
    ExitAsked,      // the exit button's question opens
    ExitConfirmed,  // the question was answered Yes
    ExitDeclined,   // the question was answered No
    Update,         // the update button (Image2, Button1)
    Force,          // the force-update button
    Start,          // the start button
    WebPage,        // the home-page or account-page button
};

// What the check makes of an event.
enum class CheckReaction {
    Pass,    // the handler acts as it would without a check
    Ignore,  // nothing happens: the button has no meaning until the check has a result
    Hold,    // no step runs until the event is over (a question is open)
    Resume,  // a held step may run again
    Stop,    // the check ends where it is; a step on the stack finishes its wait first
};

// The network operation a step waits for, and what the step does once it has arrived.
struct CheckWait {
    // Hands the operation's events and state over to the window (on its thread).
    std::function<void()> arrived;
    // The rest of the step, given what escaped the operation; returns the next phase.
    std::function<CheckPhase(std::exception_ptr failure)> then;
    std::exception_ptr failure;
    // It has arrived: the next step call goes on with it instead of the phase's step.
    bool due = false;
};

// True for the phases in which the check has begun and not ended.
bool CheckRunningIn(CheckPhase phase);

// What `event` does while the check or the update run goes on: one rule for both machines.
CheckReaction ReactionWhileRunning(CheckEvent event);

// What `event` does in `phase`.
CheckReaction ReactionTo(CheckPhase phase, CheckEvent event);

// The phase's name, for test traces and diagnostics.
std::string_view PhaseName(CheckPhase phase);

}  // namespace orvane::app
