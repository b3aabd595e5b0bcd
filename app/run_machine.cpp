#include "app/run_machine.h"

namespace orvane::app {

bool RunGoesOnIn(RunPhase phase) {
    switch (phase) {
        case RunPhase::Idle:
        case RunPhase::Done:
        case RunPhase::Failed:
        case RunPhase::Stopped:
            return false;
        default:
            return true;
    }
}

CheckReaction ReactionTo(RunPhase phase, CheckEvent event) {
    // Before a run and after it, the handlers' own guards decide (Stage, ForceUpdating, the
    // update button's state).
    if (!RunGoesOnIn(phase)) {
        return CheckReaction::Pass;
    }
    switch (event) {
        case CheckEvent::Close:
        case CheckEvent::ExitConfirmed:
            // What was applied is recorded by the close; no further entry is taken.
            return CheckReaction::Stop;
        case CheckEvent::ExitAsked:
            // No entry, box or closing label may come over the question.
            return CheckReaction::Hold;
        case CheckEvent::ExitDeclined:
            return CheckReaction::Resume;
        case CheckEvent::Update:
        case CheckEvent::Force:
        case CheckEvent::Start:
            // One run at a time, and no game started over files being replaced.
            return CheckReaction::Ignore;
        case CheckEvent::WebPage:
            // The browser touches nothing the run uses.
            return CheckReaction::Pass;
    }
    return CheckReaction::Pass;
}

std::string_view PhaseName(RunPhase phase) {
    switch (phase) {
        case RunPhase::Idle:
            return "Idle";
        case RunPhase::Rebuild:
            return "Rebuild";
        case RunPhase::Plan:
            return "Plan";
        case RunPhase::Entry:
            return "Entry";
        case RunPhase::Removals:
            return "Removals";
        case RunPhase::Save:
            return "Save";
        case RunPhase::Finish:
            return "Finish";
        case RunPhase::Done:
            return "Done";
        case RunPhase::Failed:
            return "Failed";
        case RunPhase::Stopped:
            return "Stopped";
    }
    return "?";
}

}  // namespace orvane::app
