#pragma once

// What the tests of the check's and the run's machines deliver to a form, and what they read
// back: the events a player can make, the programs started, the boxes' kinds, a trace of the
// phases.

#include <string>
#include <vector>

#include "app/check_machine.h"
#include "platform/process.h"
#include "tests/app/form1_fixture.h"

namespace orvane::app::test {

// What a test delivers.
enum class Delivered { Close, ExitYes, ExitNo, Update, Force, Start, WebPage };

inline const char* NameOf(Delivered d) {
    switch (d) {
        case Delivered::Close:
            return "close";
        case Delivered::ExitYes:
            return "exit, confirmed";
        case Delivered::ExitNo:
            return "exit, declined";
        case Delivered::Update:
            return "update button";
        case Delivered::Force:
            return "force button";
        case Delivered::Start:
            return "start button";
        case Delivered::WebPage:
            return "home-page button";
    }
    return "?";
}

inline constexpr Delivered kEveryEvent[] = {
    Delivered::Close, Delivered::ExitYes, Delivered::ExitNo, Delivered::Update,
    Delivered::Force, Delivered::Start,   Delivered::WebPage};

// What each event does while the check or the run goes on, as a player would expect it.
struct ReactionRow {
    CheckEvent event;
    CheckReaction running;
};
inline constexpr ReactionRow kWhileRunning[] = {
    {CheckEvent::Close, CheckReaction::Stop},
    {CheckEvent::ExitAsked, CheckReaction::Hold},
    {CheckEvent::ExitConfirmed, CheckReaction::Stop},
    {CheckEvent::ExitDeclined, CheckReaction::Resume},
    {CheckEvent::Update, CheckReaction::Ignore},
    {CheckEvent::Force, CheckReaction::Ignore},
    {CheckEvent::Start, CheckReaction::Ignore},
    {CheckEvent::WebPage, CheckReaction::Pass},
};

inline bool Stops(Delivered d) {
    return d == Delivered::Close || d == Delivered::ExitYes;
}

inline void Deliver(FormFixture& f, Delivered d) {
    switch (d) {
        case Delivered::Close:
            f.view.CloseWindow();
            return;
        case Delivered::ExitYes:
        case Delivered::ExitNo:
            f.prompt.answers = {d == Delivered::ExitYes};
            f.form->Button4Click();
            return;
        case Delivered::Update:
            f.form->Image2MouseUp();
            f.form->Button1Click();
            return;
        case Delivered::Force:
            f.prompt.answers = {true};
            f.form->Image1MouseUp();
            f.prompt.answers.clear();
            return;
        case Delivered::Start:
            f.form->Image3Click();
            return;
        case Delivered::WebPage:
            f.form->Image6Click();
            return;
    }
}

// Records what is started (the browser, the game) instead of starting it.
class StartLog {
public:
    StartLog() {
        platform::SetStartRecorder([this](const platform::StartRequest& request) {
            started.push_back(request.commandLine);
            return true;
        });
    }
    ~StartLog() { platform::SetStartRecorder({}); }
    std::vector<std::string> started;
};

// The kinds of the boxes shown, in order (their texts name servers by their ports or the game
// directory, which differ from run to run).
inline std::vector<std::string> AllBoxes(const FormFixture& f) {
    std::vector<std::string> boxes;
    for (const auto& box : f.prompt.boxes) {
        boxes.push_back(box.kind);
    }
    return boxes;
}

// The phases' names, in order.
template <typename Phase>
std::string Trace(const std::vector<Phase>& phases) {
    std::string trace;
    for (const Phase phase : phases) {
        trace += std::string(PhaseName(phase)) + " ";
    }
    return trace;
}

}  // namespace orvane::app::test
