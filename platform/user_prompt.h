#pragma once

#include <string_view>

namespace orvane::platform {

// The legacy encoding a text's bytes are in; the UI decodes at its boundary only.
enum class Charset {
    Ascii,
    Big5,    // traditional Chinese
    Gb2312,  // simplified Chinese
};

// Every message box and Yes/No confirmation of the program goes through this seam, so that
// handler logic runs in tests with scripted answers and without a display. The Qt layer
// installs the real one; the default writes to standard error and answers No.
class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;
    // A plain modal box with one OK button, titled with the application title.
    virtual void ShowMessage(std::string_view text, Charset charset) = 0;
    // A modal error box with one Abort button.
    virtual void ShowError(std::string_view text, Charset charset) = 0;
    // A modal Yes/No confirmation; true only for Yes.
    virtual bool AskYesNo(std::string_view text, Charset charset) = 0;
};

// Installs the prompt used from now on (nullptr restores the default) and returns the
// previous one. The caller keeps ownership.
IUserPrompt* SetUserPrompt(IUserPrompt* prompt);

// The prompt in use.
IUserPrompt& UserPrompt();

}  // namespace orvane::platform
