#pragma once

// The agreement check of the main window's creation: when data\agree.dat lies beside the
// executable, the player must accept the text it holds before anything else happens.

#include <cstdint>
#include <functional>
#include <string>

#include "ui/dialogs.h"

namespace orvane::ui {

struct AgreementCheck {
    std::string appDir;  // AppDir, with its trailing separator
    std::uint8_t key;    // the [AGREEMENT] KEY setting
    // The main window's news view, when it exists (see AgreementDialogSetup).
    std::function<void(const std::string& path)> showNews;
};

// Without the file nothing is shown and nothing changes. Otherwise the agreement dialog is
// created, filled by LoadAgreement and shown modally (through Dialogs()). When the player
// declines (or closes the dialog), or the file vanished before it could be read, both
// `abortRequested` and `agreementDeclined` are set; otherwise neither is touched.
void CheckAgreement(const AgreementCheck& check, bool& abortRequested, bool& agreementDeclined);

// Fills the dialog's text box with the unscrambled file at `path`. False only when the file
// does not exist; a file that cannot be read shows what could be read, possibly nothing.
bool LoadAgreement(IAgreementDialog& dialog, const std::string& path, std::uint8_t key);

}  // namespace orvane::ui
