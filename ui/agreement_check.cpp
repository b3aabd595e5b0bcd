#include "ui/agreement_check.h"

#include "platform/file.h"
#include "platform/paths.h"
#include "update/agreement_file.h"

namespace orvane::ui {

bool LoadAgreement(IAgreementDialog& dialog, const std::string& path, std::uint8_t key) {
    std::string text;
    if (!update::ReadAgreementText(path, key, text)) {
        return false;
    }
    dialog.SetAgreementText(text);
    return true;
}

void CheckAgreement(const AgreementCheck& check, bool& abortRequested, bool& agreementDeclined) {
    const std::string path = check.appDir + std::string(update::kAgreementFileName);
    if (!platform::FileExists(platform::NativePath(path))) {
        return;
    }
    const std::unique_ptr<IAgreementDialog> dialog =
        Dialogs().CreateAgreementDialog(AgreementDialogSetup{check.appDir, check.showNews});
    // The file may be gone by now; then there is nothing to agree to and the start stops.
    const bool accepted = LoadAgreement(*dialog, path, check.key) && dialog->ShowModal();
    if (!accepted) {
        abortRequested = true;
        agreementDeclined = true;
    }
}

}  // namespace orvane::ui
