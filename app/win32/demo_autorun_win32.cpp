#include "app/win32/demo_autorun_win32.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/form1_view.h"
#include "app/tform1.h"
#include "ui/skin_description.h"
#include "ui/skin_layout.h"
#include "ui/win32/main_window.h"
#include "ui/win32/picture.h"

// After the headers above, which may bring in the socket headers that must come first.
#include <windows.h>

namespace orvane::app {

namespace {

constexpr UINT kPollMs = 100;
constexpr int kSettlePolls = 10;        // one second between steps
constexpr int kGiveUpPolls = 120 * 10;  // two minutes
constexpr wchar_t kSkinWindowClass[] = L"OrvaneSkinWindow";

// Message boxes of the demo: written to standard error, questions answered Yes.
class DemoPrompt final : public platform::IUserPrompt {
public:
    // Set by an error box alone; plain messages and questions do not make the run count as failed.
    bool failed = false;
    void ShowMessage(std::string_view text, platform::Charset) override {
        // A string_view need not end in a null, so its length is passed as the precision of %.*s.
        std::fprintf(stderr, "demo: message box: %.*s\n", static_cast<int>(text.size()),
                     text.data());
    }
    void ShowError(std::string_view text, platform::Charset) override {
        std::fprintf(stderr, "demo: error box: %.*s\n", static_cast<int>(text.size()), text.data());
        failed = true;
    }
    bool AskYesNo(std::string_view text, platform::Charset) override {
        std::fprintf(stderr, "demo: question (Yes): %.*s\n", static_cast<int>(text.size()),
                     text.data());
        return true;
    }
};

// The box is taken in client coordinates of hwnd, as mouse messages carry them: edges 40 and 100
// give x = 70. Posting rather than sending keeps a handler, which may be a whole update run, from
// running inside Poll.
void PostClick(HWND hwnd, const RECT& box) {
    const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

}  // namespace

struct Win32DemoAutorun::State {
    ui::win32::MainWindow& window;
    TForm1& form;
    IForm1View& view;
    std::string screenshots;
    DemoPrompt prompt;
    platform::IUserPrompt* previousPrompt = nullptr;
    UINT_PTR timer = 0;
    int polls = 0;
    // Polls left to wait before the next step; Press refills it to give the window time to react.
    int settle = 0;
    int startSeen = 0;
    // These three latches are set before the click is posted and stay set, so a window slow to
    // react gets no second press.
    bool serverConfirmed = false;
    bool updatePressed = false;
    bool startPressed = false;
    bool failed = false;

    void Shoot(const char* name) {
        if (screenshots.empty())
            return;
        // Creates the last folder of the path only; the result is ignored because the folder may
        // already exist.
        CreateDirectoryA(screenshots.c_str(), nullptr);
        const std::string path = screenshots + "\\" + name + ".png";
        if (ui::win32::SavePng(window.Window().Render(), path))
            std::fprintf(stderr, "demo: screenshot %s\n", path.c_str());
    }

    void Press(HWND hwnd, const RECT& box, const char* name) {
        std::fprintf(stderr, "demo: pressing %s\n", name);
        settle = kSettlePolls;
        PostClick(hwnd, box);
    }

    void Poll() {
        if (++polls > kGiveUpPolls) {
            std::fprintf(stderr, "demo: the run did not end within two minutes; closing\n");
            failed = true;
            Stop();
            view.CloseWindow();
            return;
        }
        // The server dialog: another skinned window of this thread, shown.
        struct Search {
            HWND main;
            HWND found;
        } search{window.Handle(), nullptr};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                wchar_t name[64] = {};
                GetClassNameW(w, name, 64);
                if (w != s->main && IsWindowVisible(w) && std::wstring(name) == kSkinWindowClass)
                    s->found = w;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        HWND dialog = search.found;
        if (dialog) {
            if (serverConfirmed)
                return;
            if (settle == 0) {
                settle = kSettlePolls;
                return;
            }
            if (--settle > 0)
                return;
            const ui::ControlDescription& confirm =
                ui::StoredForm(ui::layout::kFormServer).Control("Image1c");
            RECT box{confirm.left.value_or(0), confirm.top.value_or(0),
                     confirm.left.value_or(0) + confirm.width.value_or(0),
                     confirm.top.value_or(0) + confirm.height.value_or(0)};
            serverConfirmed = true;
            Press(dialog, box, "the server dialog's confirm button");
            return;
        }
        if (settle > 0) {
            --settle;
            return;
        }
        if (form.StartShown() && !startPressed && IsWindowVisible(window.Handle())) {
            if (startSeen++ < kSettlePolls)
                return;
            Shoot(updatePressed ? "main-after-update" : "main-up-to-date");
            startPressed = true;
            Press(window.Handle(), window.Window().Box("Image3"), "start");
            return;
        }
        if (!updatePressed && form.LastCheck() == CheckOutcome::FilesPending &&
            form.UpdateButtonEnabled()) {
            Shoot("main-before-update");
            updatePressed = true;
            Press(window.Handle(), window.Window().Box("Image2"), "update");
            return;
        }
        // A check still running reads as failed until it succeeds.
        if (!form.CheckRunning() && form.LastCheck() == CheckOutcome::Failed) {
            std::fprintf(stderr, "demo: the check failed; closing\n");
            Shoot("main-check-failed");
            failed = true;
            Stop();
            view.CloseWindow();
        }
    }

    void Stop() {
        if (timer)
            KillTimer(nullptr, timer);
        timer = 0;
    }
};

namespace {
// A timer callback without a window has no parameter for an object, so it finds the state here;
// this allows one autorun at a time.
Win32DemoAutorun::State* g_autorun = nullptr;

void CALLBACK OnPoll(HWND, UINT, UINT_PTR, DWORD) {
    if (g_autorun)
        g_autorun->Poll();
}
}  // namespace

std::unique_ptr<Win32DemoAutorun> Win32DemoAutorun::FromEnvironment(ui::win32::MainWindow& window,
                                                                    TForm1& form,
                                                                    IForm1View& view) {
    const char* on = std::getenv("ORVANE_DEMO_AUTORUN");
    if (!on || std::string(on) != "1")
        return nullptr;
    const char* shots = std::getenv("ORVANE_DEMO_SCREENSHOTS");
    // The state lives on the heap, so the prompt and autorun pointers taken below stay valid when
    // the unique_ptr is moved.
    auto state = std::unique_ptr<State>(new State{window, form, view, shots ? shots : "", {}});
    state->previousPrompt = platform::SetUserPrompt(&state->prompt);
    g_autorun = state.get();
    state->timer = SetTimer(nullptr, 0, kPollMs, OnPoll);
    return std::unique_ptr<Win32DemoAutorun>(new Win32DemoAutorun(std::move(state)));
}

Win32DemoAutorun::Win32DemoAutorun(std::unique_ptr<State> state) : m_state(std::move(state)) {}

Win32DemoAutorun::~Win32DemoAutorun() {
    // Timer, pointer and prompt are all detached before m_state is freed, or a late tick or
    // message box would reach a dead object.
    m_state->Stop();
    g_autorun = nullptr;
    platform::SetUserPrompt(m_state->previousPrompt);
}

bool Win32DemoAutorun::Failed() const {
    return m_state->failed || m_state->prompt.failed;
}

}  // namespace orvane::app
