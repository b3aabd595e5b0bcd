/*
 * Provides the dialogs as objects that take their answers from queues instead of from a window.
 * Dialogs() hands out the installed IDialogs or, when none is installed, a headless default built
 * on the same scripted classes. Each scripted dialog keeps a reference to the ScriptedDialogs that
 * created it, takes one answer from its queue per ShowModal and records there what was shown, so
 * that owner must outlive its dialogs.
 */
#include "ui/dialogs.h"

#include <utility>

namespace orvane::ui {
namespace {

class ScriptedServerDialog final : public IServerDialog {
public:
    ScriptedServerDialog(ScriptedDialogs& owner, const std::string& appDir, char langCode)
        : m_owner(owner) {
        m_model.Load(appDir, langCode);
    }
    const ServerDialogModel& Model() const override { return m_model; }
    bool ShowModal() override {
        ++m_owner.serverDialogsShown;
        ScriptedDialogs::ServerAnswer answer;
        if (!m_owner.serverAnswers.empty()) {
            answer = m_owner.serverAnswers.front();
            m_owner.serverAnswers.pop_front();
        }
        // The selection is applied before the cancel test, so a cancelled dialog still leaves it
        // in the model.
        if (answer.select) {
            m_model.Select(*answer.select);
        }
        if (answer.cancel) {
            return false;
        }
        // Without confirm the call still returns true, but the model has not been confirmed.
        if (answer.confirm) {
            m_model.Confirm();
        }
        return true;
    }

private:
    ScriptedDialogs& m_owner;
    ServerDialogModel m_model;
};

class ScriptedAgreementDialog final : public IAgreementDialog {
public:
    ScriptedAgreementDialog(ScriptedDialogs& owner, const AgreementDialogSetup& setup)
        : m_owner(owner) {
        // The callback may be empty. It runs during construction, before SetAgreementText can have
        // been called.
        if (setup.showNews) {
            setup.showNews(setup.appDir + "bulletin.htm");
        }
    }
    void SetAgreementText(const std::string& text) override { m_text = text; }
    bool ShowModal() override {
        // Recorded before the answer is taken, so declined texts are listed too.
        m_owner.agreementTextsShown.push_back(m_text);
        // An empty queue counts as a refusal.
        ScriptedDialogs::AgreementAnswer answer = ScriptedDialogs::AgreementAnswer::Disagree;
        if (!m_owner.agreementAnswers.empty()) {
            answer = m_owner.agreementAnswers.front();
            m_owner.agreementAnswers.pop_front();
        }
        return answer == ScriptedDialogs::AgreementAnswer::Agree;
    }

private:
    ScriptedDialogs& m_owner;
    std::string m_text;
};

// Without a window system: nothing is shown, nothing is confirmed or agreed.
class HeadlessDialogs final : public IDialogs {
public:
    std::unique_ptr<IServerDialog> CreateServerDialog(const std::string& appDir,
                                                      char langCode) override {
        // Assigning replaces the queue, so an answer left by a dialog that was never shown does
        // not pile up.
        m_script.serverAnswers = {ScriptedDialogs::ServerAnswer{std::nullopt, false}};
        return m_script.CreateServerDialog(appDir, langCode);
    }
    std::unique_ptr<IAgreementDialog> CreateAgreementDialog(
        const AgreementDialogSetup& setup) override {
        m_script.agreementAnswers = {ScriptedDialogs::AgreementAnswer::Disagree};
        return m_script.CreateAgreementDialog(setup);
    }

private:
    ScriptedDialogs m_script;
};

HeadlessDialogs g_defaultDialogs;
IDialogs* g_dialogs = nullptr;

}  // namespace

std::unique_ptr<IServerDialog> ScriptedDialogs::CreateServerDialog(const std::string& appDir,
                                                                   char langCode) {
    ++serverDialogsCreated;
    return std::make_unique<ScriptedServerDialog>(*this, appDir, langCode);
}

std::unique_ptr<IAgreementDialog> ScriptedDialogs::CreateAgreementDialog(
    const AgreementDialogSetup& setup) {
    ++agreementDialogsCreated;
    return std::make_unique<ScriptedAgreementDialog>(*this, setup);
}

// Returns the previous pointer so that a caller can put it back; null restores the headless
// default. Ownership is not taken: the object must live as long as it is installed.
IDialogs* SetDialogs(IDialogs* dialogs) {
    return std::exchange(g_dialogs, dialogs);
}

IDialogs& Dialogs() {
    return g_dialogs ? *g_dialogs : g_defaultDialogs;
}

}  // namespace orvane::ui
