#include "app/check_machine.h"

namespace orvane::app {

bool CheckRunningIn(CheckPhase phase) {
    switch (phase) {
        case CheckPhase::Idle:
        case CheckPhase::Ready:
        case CheckPhase::Failed:
        case CheckPhase::Stopped:
            return false;
        default:
            return true;
    }
}

CheckReaction ReactionWhileRunning(CheckEvent event) {
    switch (event) {
        case CheckEvent::Close:
        case CheckEvent::ExitConfirmed:
            // The run's close records what was applied; no further step is taken.
            return CheckReaction::Stop;
        case CheckEvent::ExitAsked:
            // No step may open the server dialog, a box or the closing label over the question.
            return CheckReaction::Hold;
        case CheckEvent::ExitDeclined:
            return CheckReaction::Resume;
        case CheckEvent::Update:
        case CheckEvent::Force:
        case CheckEvent::Start:
            // During the check there are no lists yet, or lists the player has not seen; during
            // a run one run goes on at a time, and no game starts over files being replaced.
            // The player presses again once the result shows.
            return CheckReaction::Ignore;
        case CheckEvent::WebPage:
            // The browser touches nothing the check or the run uses.
            return CheckReaction::Pass;
    }
    return CheckReaction::Pass;
}

CheckReaction ReactionTo(CheckPhase phase, CheckEvent event) {
    // Before the check and after it, the handlers' own guards decide (the update button with
    // no lists, the start button while a run goes on).
    return CheckRunningIn(phase) ? ReactionWhileRunning(event) : CheckReaction::Pass;
}

std::string_view PhaseName(CheckPhase phase) {
    switch (phase) {
        case CheckPhase::Idle:
            return "Idle";
        case CheckPhase::Settings:
            return "Settings";
        case CheckPhase::ServerDialog:
            return "ServerDialog";
        case CheckPhase::ServerOrder:
            return "ServerOrder";
        case CheckPhase::TryServer:
            return "TryServer";
        case CheckPhase::HttpSignature:
            return "HttpSignature";
        case CheckPhase::FtpListing:
            return "FtpListing";
        case CheckPhase::FtpNextServer:
            return "FtpNextServer";
        case CheckPhase::FtpList:
            return "FtpList";
        case CheckPhase::FtpSignature:
            return "FtpSignature";
        case CheckPhase::VerifyList:
            return "VerifyList";
        case CheckPhase::FtpNews:
            return "FtpNews";
        case CheckPhase::Compare:
            return "Compare";
        case CheckPhase::Compared:
            return "Compared";
        case CheckPhase::Result:
            return "Result";
        case CheckPhase::NoUsableList:
            return "NoUsableList";
        case CheckPhase::Ready:
            return "Ready";
        case CheckPhase::Failed:
            return "Failed";
        case CheckPhase::Stopped:
            return "Stopped";
    }
    return "?";
}

}  // namespace orvane::app
