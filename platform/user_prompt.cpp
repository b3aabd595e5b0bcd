#include "platform/user_prompt.h"

#include <cstdio>
#include <utility>

namespace orvane::platform {
namespace {

// Without a window system: the text goes to standard error and every question is answered No.
class StderrPrompt final : public IUserPrompt {
public:
    void ShowMessage(std::string_view text, Charset) override { Write(text); }
    void ShowError(std::string_view text, Charset) override { Write(text); }
    bool AskYesNo(std::string_view text, Charset) override {
        Write(text);
        return false;
    }

private:
    static void Write(std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
};

StderrPrompt g_defaultPrompt;
IUserPrompt* g_prompt = nullptr;

}  // namespace

IUserPrompt* SetUserPrompt(IUserPrompt* prompt) {
    return std::exchange(g_prompt, prompt);
}

IUserPrompt& UserPrompt() {
    return g_prompt ? *g_prompt : g_defaultPrompt;
}

}  // namespace orvane::platform
