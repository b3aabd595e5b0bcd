#pragma once

// The update run as explicit steps: its phases and what each event from outside does in each
// of them. TForm1 runs one step per call that the face's event loop delivers
// (platform::PostCall), so a close or a button between or inside steps is decided here, in
// one table, as the check's are (app/check_machine.h, whose events and reactions these are).

#include <string_view>

#include "app/check_machine.h"

namespace orvane::app {

// Where the run stands. Each running phase is one step: one bounded piece of work, with at
// most the waits of one entry. The forced run's gets run on a thread of their own while the
// event loop goes on; an entry's transfers and the chunk gets still pump while they wait.
enum class RunPhase {
    Idle,      // no run begun
    Rebuild,   // a forced run: update3.dat had again and the full to-do list built from it
    Plan,      // the chunked entries planned: their indexes fetched, their installed files cut
    Entry,     // one entry of the to-do list fetched, applied and recorded
    Removals,  // the files the list drops deleted; the closing label
    Save,      // update2.dat saved, or the box that says it could not be
    Finish,    // the closing box with the files not applied, or the start button; the news
    Done,      // ended with every entry taken
    Failed,    // ended by an error, its text in a box; the buttons stay as the error left them
    Stopped,   // ended by a close, a confirmed exit or a box that closed the window, or a
               // forced run whose list could not be had
};

// True for the phases in which the run has begun and not ended.
bool RunGoesOnIn(RunPhase phase);

// What `event` does in `phase`.
CheckReaction ReactionTo(RunPhase phase, CheckEvent event);

// The phase's name, for test traces and diagnostics.
std::string_view PhaseName(RunPhase phase);

}  // namespace orvane::app
