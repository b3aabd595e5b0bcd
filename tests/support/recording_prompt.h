#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/user_prompt.h"

namespace orvane::test {

// A message seam that records every box instead of showing it, and answers Yes/No questions
// with `answer`. Installed for its lifetime.
class RecordingPrompt final : public platform::IUserPrompt {
public:
    struct Box {
        std::string kind;  // "message", "error" or "question"
        std::string text;
        platform::Charset charset;
    };

    explicit RecordingPrompt(bool answer = false)
        : m_answer(answer), m_previous(platform::SetUserPrompt(this)) {}
    ~RecordingPrompt() override { platform::SetUserPrompt(m_previous); }
    RecordingPrompt(const RecordingPrompt&) = delete;
    RecordingPrompt& operator=(const RecordingPrompt&) = delete;

    void ShowMessage(std::string_view text, platform::Charset charset) override {
        boxes.push_back({"message", std::string(text), charset});
    }
    void ShowError(std::string_view text, platform::Charset charset) override {
        boxes.push_back({"error", std::string(text), charset});
    }
    bool AskYesNo(std::string_view text, platform::Charset charset) override {
        boxes.push_back({"question", std::string(text), charset});
        return m_answer;
    }

    // The texts of every box, or of the boxes of one kind, in the order they were shown.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Box& box : boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }
    std::vector<std::string> Texts(std::string_view kind) const {
        std::vector<std::string> texts;
        for (const Box& box : boxes) {
            if (box.kind == kind) {
                texts.push_back(box.text);
            }
        }
        return texts;
    }

    std::vector<Box> boxes;

private:
    bool m_answer;
    platform::IUserPrompt* m_previous;
};

}  // namespace orvane::test
