/*
 * Runs the agreement check against a temporary data directory and scripted dialogs, and looks at
 * what becomes of the two start flags. A test writes data/agree.dat or leaves it out, queues the
 * user's answers, and calls Run(), which builds a new check and hands it both flags by reference.
 * Answers, creation counts and shown texts stay in the dialogs object between runs, and the check
 * uses whichever dialogs are installed when it runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "ui/agreement_check.h"
#include "ui/dialogs.h"
#include "update/agreement_file.h"

namespace orvane::ui {
namespace {

constexpr std::uint8_t kKey = 0x5A;

// Takes its text by value because ScrambleBytes works in place. The key must be the one Run()
// gives the check, or the shown text would not match the plain one.
std::string Scrambled(std::string text) {
    update::ScrambleBytes(text, kKey);
    return text;
}

struct Flags {
    bool abortRequested = false;
    bool agreementDeclined = false;
};

class AgreementCheckTest : public ::testing::Test {
protected:
    Flags Run() {
        Flags flags;
        AgreementCheck check{m_dir.Path(), kKey,
                             [this](const std::string& path) { m_newsShown.push_back(path); }};
        CheckAgreement(check, flags.abortRequested, flags.agreementDeclined);
        return flags;
    }

    test::TempDir m_dir;
    ScriptedDialogs m_dialogs;
    // Declared after m_dialogs, which it refers to: members are destroyed in reverse order, so
    // this goes first.
    ScopedDialogs m_installed{m_dialogs};
    std::vector<std::string> m_newsShown;
};

TEST_F(AgreementCheckTest, WithoutTheFileNothingIsShownAndNothingChanges) {
    const Flags flags = Run();
    EXPECT_FALSE(flags.abortRequested);
    EXPECT_FALSE(flags.agreementDeclined);
    EXPECT_EQ(m_dialogs.agreementDialogsCreated, 0);
    EXPECT_TRUE(m_newsShown.empty());
}

TEST_F(AgreementCheckTest, TheAnswerDecidesTheStart) {
    using Answer = ScriptedDialogs::AgreementAnswer;
    struct Row {
        const char* name;
        Answer answer;
        bool declined;
    } rows[] = {
        {"agree", Answer::Agree, false},
        {"disagree", Answer::Disagree, true},
        {"closed by the system", Answer::CloseBySystem, true},
    };
    m_dir.Write("data/agree.dat", Scrambled("Terms\r\nof use"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_dialogs.agreementAnswers = {row.answer};
        // Shown texts pile up across runs and are cleared for each row; the creation count is left
        // alone and reaches 3.
        m_dialogs.agreementTextsShown.clear();
        const Flags flags = Run();
        EXPECT_EQ(flags.abortRequested, row.declined);
        EXPECT_EQ(flags.agreementDeclined, row.declined);
        EXPECT_EQ(m_dialogs.agreementTextsShown, std::vector<std::string>{"Terms\r\nof use"});
    }
    // The question comes again on every start while the file exists; the set-up showed the
    // news page kept from the last run each time.
    EXPECT_EQ(m_dialogs.agreementDialogsCreated, 3);
    EXPECT_EQ(m_newsShown, std::vector<std::string>(3, m_dir.Path() + "bulletin.htm"));
}

TEST_F(AgreementCheckTest, AnEmptyFileShowsAnEmptyTextThatCanBeAccepted) {
    m_dir.Write("data/agree.dat", "");
    m_dialogs.agreementAnswers = {ScriptedDialogs::AgreementAnswer::Agree};
    const Flags flags = Run();
    EXPECT_FALSE(flags.agreementDeclined);
    // One empty text was shown. A missing file would leave this list with no element at all.
    EXPECT_EQ(m_dialogs.agreementTextsShown, std::vector<std::string>{""});
}

// A file that goes away between the check for it and the reading: nothing to agree to, so
// the start is abandoned without showing the dialog.
class VanishingFileDialogs final : public IDialogs {
public:
    explicit VanishingFileDialogs(std::string file) : m_file(std::move(file)) {}
    std::unique_ptr<IServerDialog> CreateServerDialog(const std::string& appDir,
                                                      char lang) override {
        return m_inner.CreateServerDialog(appDir, lang);
    }
    std::unique_ptr<IAgreementDialog> CreateAgreementDialog(
        const AgreementDialogSetup& setup) override {
        // The check asks for a dialog only after finding the file, so removing it here falls
        // between the finding and the reading.
        std::filesystem::remove(m_file);
        return m_inner.CreateAgreementDialog(setup);
    }
    ScriptedDialogs m_inner;

private:
    std::string m_file;
};

TEST_F(AgreementCheckTest, AFileGoneBeforeTheReadingAbandonsTheStartWithoutADialog) {
    m_dir.Write("data/agree.dat", Scrambled("x"));
    VanishingFileDialogs vanishing(m_dir.Path() + "data/agree.dat");
    // Agree is queued, so the decline below can only come from the missing file.
    vanishing.m_inner.agreementAnswers = {ScriptedDialogs::AgreementAnswer::Agree};
    ScopedDialogs installed(vanishing);
    const Flags flags = Run();
    EXPECT_TRUE(flags.abortRequested);
    EXPECT_TRUE(flags.agreementDeclined);
    EXPECT_EQ(vanishing.m_inner.agreementDialogsCreated, 1);
    EXPECT_TRUE(vanishing.m_inner.agreementTextsShown.empty());
}

TEST_F(AgreementCheckTest, WithoutInstalledDialogsTheAgreementIsDeclined) {
    m_dir.Write("data/agree.dat", Scrambled("x"));
    // Undoes the fixture's installation. The file is present and readable, yet with nobody to ask
    // the answer counts as a refusal.
    SetDialogs(nullptr);
    const Flags flags = Run();
    EXPECT_TRUE(flags.agreementDeclined);
    EXPECT_EQ(m_dialogs.agreementDialogsCreated, 0);
}

}  // namespace
}  // namespace orvane::ui
