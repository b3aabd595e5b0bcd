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
    return RunGoesOnIn(phase) ? ReactionWhileRunning(event) : CheckReaction::Pass;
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
