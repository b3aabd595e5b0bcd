// TForm1's update run: the update and force-update buttons and the loop over the to-do list.

#include "app/entry_reasons.h"
#include "app/fetch_ahead.h"
#include "app/form1_parts.h"
#include "app/overall_progress.h"
#include "app/player_error.h"
#include "app/tform1.h"
#include "net/ftp_session.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "platform/user_prompt.h"
#include "ui/dialogs_charset.h"
#include "update/chunk_plans.h"
#include "update/file_routines.h"
#include "update/removed_files.h"
#include "update/update_list.h"
#include "update/update_one_file.h"

namespace orvane::app {

namespace {

using text::MessageId;

// An entry's own fault, said in the language of `langCode`.
PlayerError EntryFieldText(const update::EntryFieldError& error, char langCode) {
    using Kind = update::EntryFieldError::Kind;
    switch (error.kind) {
        case Kind::SizeNotNumber:
            return PlayerError(MessageId::EntrySizeNotNumber, langCode,
                               {error.field, error.localName});
        case Kind::LineNotNumber:
            return PlayerError(MessageId::EntryLineNotNumber, langCode,
                               {error.field, error.localName});
        case Kind::LineMissing:
            break;
    }
    const std::string line = std::to_string(error.line);
    if (error.fileLines > 0) {
        return PlayerError(MessageId::EntryLineMissing, langCode,
                           {error.localName, line, std::to_string(error.fileLines)});
    }
    return PlayerError(MessageId::EntryLineMissingNoLines, langCode, {error.localName, line});
}

// The closing box names at most this many entries that were not applied, then a count.
constexpr std::size_t kNotAppliedShown = 20;

}  // namespace

void TForm1::ShowNotApplied(const std::vector<std::string>& reasons, std::size_t notApplied,
                            std::size_t entries) {
    std::string lines;
    for (const std::string& reason : reasons) {
        lines += lines.empty() ? "" : "\n";
        lines += reason;
    }
    if (notApplied > reasons.size()) {
        lines += "\n";
        lines += text::FormatText(MessageId::EntriesNotAppliedMore, LangCode,
                                  {std::to_string(notApplied - reasons.size())})
                     .bytes;
    }
    ShowText(MessageId::EntriesNotApplied,
             {std::to_string(notApplied), std::to_string(entries), lines});
}

void TForm1::Image2MouseUp() {
    if (!ForceUpdating && Button1Enabled) {
        Button1Click();
    }
}

void TForm1::Image1MouseUp() {
    if (OnCheckEvent(CheckEvent::Force) == CheckReaction::Ignore || ForceUpdating ||
        Stage == Stage::Updating || (!Button1Enabled && !StartVisible)) {
        return;
    }
    // Button1 is enabled from the start, so a check that failed before the lists were built
    // would let a forced run begin without them: the button does nothing then.
    if (!Lists || Closing) {
        return;
    }
    if (!Ask(MessageId::ForceUpdateQuestion)) {
        return;
    }
    if (!Lists || Closing) {
        return;
    }
    Guarded([this] {
        ForceUpdating = true;
        if (!DoBuildFullUpdateList()) {
            ForceUpdating = false;
            return;
        }
        // LocalList now starts from nothing: a close in the middle of the run must save what
        // it holds, or update2.dat would go on claiming versions of files being replaced.
        LocalListSaved = false;
        DoButton1Click();
        // An error escaping the run leaves ForceUpdating set: the buttons stay dead.
        ForceUpdating = false;
    });
}

void TForm1::FindRemovals() {
    Lists->Removals =
        update::InstalledRemovedFiles(update::RemovedFilesOfList(Lists->ServerList), AppDir);
}

std::size_t TForm1::RemoveDroppedFiles(std::vector<std::string>& notApplied) {
    std::size_t failed = 0;
    for (const update::MemberDigest& file : Lists->Removals) {
        switch (update::RemovePublishedFile(file, AppDir)) {
            case update::RemovalOutcome::Removed: {
                update::DropLocalLines(Lists->LocalList, file.localName);
                const text::LocalText said =
                    text::FormatText(MessageId::FileRemoved, LangCode, {file.localName});
                SetLabelBytes(Form1Label::Label3, said.bytes, ui::CharsetOf(said));
                m_view.CentreOnGauge(Form1Label::Label3);
                break;
            }
            case update::RemovalOutcome::Failed:
                ++failed;
                if (notApplied.size() < kNotAppliedShown) {
                    notApplied.push_back(
                        text::FormatText(MessageId::FileNotRemoved, LangCode, {file.localName})
                            .bytes);
                }
                break;
            default:
                // Gone or changed since the check: a player's own file is never touched.
                break;
        }
    }
    Lists->Removals.clear();
    return failed;
}

bool TForm1::DoBuildFullUpdateList() {
    if (HttpMode) {
        if (!HttpBuffer) {
            return false;
        }
        HttpGet(kServerListFile, *HttpBuffer, FtpConfig.MaxListBytes());
        if (Closing || !Lists) {
            return false;
        }
        if (!getSucceeded) {
            // The buffer still holds whatever came last: never read that as the server list.
            ShowMessage(MessageId::WebBusy);
            return false;
        }
        const std::string bytes = *HttpBuffer;
        if (TrustKey) {
            // Fetched again, so checked again: the run installs what this copy names.
            const std::optional<std::string> signature = HttpGetSignature();
            if (Closing || !Lists) {
                return false;
            }
            if (!AcceptServerList(bytes, signature, HttpBaseUrl)) {
                platform::UserPrompt().ShowMessage(m_listRefusal->bytes,
                                                   ui::CharsetOf(*m_listRefusal));
                return false;
            }
            if (Closing || !Lists) {  // a box of the check may have pumped a close
                return false;
            }
        }
        update::BuildFullUpdateList(*Lists, update::ServerListBuffer(bytes));
    } else {
        update::BuildFullUpdateList(*Lists,
                                    update::ServerListFile(AppDir + std::string(kServerListFile)));
    }
    FindRemovals();
    return true;
}

void TForm1::Button1Click() {
    if (OnCheckEvent(CheckEvent::Update) == CheckReaction::Ignore) {
        return;
    }
    Guarded([this] { DoButton1Click(); });
}

void TForm1::DoButton1Click() {
    SetButton1(false);
    m_view.SetGaugeVisible(true);
    m_view.SetLabelVisible(Form1Label::Label3, true);
    if (!Lists || Closing || Stage == Stage::Updating) {
        return;
    }
    Stage = Stage::Updating;
    LastRun = RunOutcome::Stopped;
    // Each folder's names read once for the run, not probed for every component of every path.
    const platform::PathLookupCache lookups;

    update::UpdateTarget target;
    target.appDir = AppDir;
    target.transfer = m_transfer.get();
    target.httpBuffer = HttpBuffer.get();
    target.localList = [this] { return LiveLocalList(); };
    // What a gzip file or package may decode to, the same bound the fetch-ahead applies.
    target.gunzipLimitBytes = FtpConfig.MaxFileBytes();
    // The forced run is the repair: files that already match the list stay as they are. So
    // is a run after a local list that said nothing sure.
    target.keepMatching = ForceUpdating || Lists->InstallStateUnknown;
    // The next entries' files are fetched while one is applied (PARALLEL above 1).
    const std::unique_ptr<FetchAhead> fetchAhead = MakeFetchAhead();
    target.fetched = fetchAhead.get();
    m_fetchAhead = fetchAhead.get();
    struct Forget {
        TForm1& form;
        ~Forget() {
            form.m_fetchAhead = nullptr;
            form.EndRunProgress();
        }
    } forget{*this};
    // The chunked entries are planned first, before anything is fetched ahead: their indexes
    // fetched and their installed files cut, so the progress counts the chunks to fetch, not
    // the whole files (nor the indexes, fetched before it begins). A forced run has no changed
    // files.
    std::unique_ptr<update::RunChunkPlans> plans;
    if (!ForceUpdating) {
        const std::vector<std::string> todo = Lists->TodoList;  // the pump may free the lists
        plans = std::make_unique<update::RunChunkPlans>(todo, AppDir, *m_transfer,
                                                        [this] { return Closing || !Lists; });
        if (Closing || !Lists) {
            return;
        }
    }
    BeginRunProgress();
    for (std::size_t i = 0; plans && i < plans->Entries().size() && m_runProgress; ++i) {
        const update::PlannedChunks& planned = plans->Entries()[i];
        if (planned.state == update::PlannedChunks::State::Planned) {
            m_runProgress->Planned(i, planned.bytesToFetch, planned.bytesReused);
        }
    }

    const std::size_t count = Lists->TodoList.size();
    // Why entries of this run were not applied, each naming its file, for the closing box.
    std::vector<std::string> notApplied;
    std::size_t notAppliedCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        platform::Pump();
        // Once the window has begun to close the run takes no further entry.
        if (Closing || !Lists) {
            return;
        }
        m_view.SetGaugeProgress(0);
        SetStatus(net::kFtpStatusTransferStart);
        EntryDoneForProgress(i);
        const std::string entry(Lists->TodoList[i]);
        const std::string localName = FirstPendingName();

        EntryApplied = false;
        if (fetchAhead) {
            fetchAhead->Advance(i);
        }
        const update::PlannedChunks* planned =
            plans && i < plans->Entries().size() ? &plans->Entries()[i] : nullptr;
        target.chunkPlan = plans ? plans->PlanOf(i) : nullptr;
        target.chunkPlanFailure = planned && planned->state == update::PlannedChunks::State::Failed
                                      ? &planned->reason
                                      : nullptr;
        update::EntryResult result;
        try {
            result = update::UpdateOneFile(entry, target);
        } catch (const update::EntryFieldError& error) {
            throw EntryFieldText(error, LangCode);
        } catch (const update::ReasonError& error) {
            throw ReasonFailure(error, LangCode);
        }
        target.chunkPlan = nullptr;
        target.chunkPlanFailure = nullptr;
        if (plans) {
            plans->Forget(i);
        }
        if (planned && planned->state == update::PlannedChunks::State::Planned &&
            !result.fromChunks && m_runProgress) {
            m_runProgress->FellBack(i);
        }
        if (Closing || !Lists || result.outcome == update::EntryOutcome::ListGone) {
            return;
        }
        EntryApplied = HttpMode && result.outcome == update::EntryOutcome::Applied;
        const bool applied = result.outcome == update::EntryOutcome::Applied;
        m_view.ShowEntryDone(
            {i, count, localName, applied, result.reason, result.alreadyInstalled});

        if (result.outcome == update::EntryOutcome::FileInUse) {
            // Closing saves what was applied so far; this entry is not among it.
            ShowMessage(MessageId::FileInUse);
            Close();
            return;
        }
        const bool refused = result.outcome == update::EntryOutcome::Refused;
        if (HttpMode && !EntryApplied && !refused) {
            ShowMessage(MessageId::WebBusy);
            Close();
            return;
        }
        if (!applied) {
            // Found again at the next start (over FTP); a refused name is passed over on both.
            ++EntriesNotApplied;
            if (++notAppliedCount <= kNotAppliedShown) {
                notApplied.push_back(NotAppliedLine(result.localName, result.why, LangCode).bytes);
            }
        }
        if (!Lists->PendingNames.empty()) {
            Lists->PendingNames.pop_front();
        }
        const std::size_t left = Lists->PendingNames.size();
        SetLabel(Form1Label::Label3, MessageId::FilesRemaining,
                 static_cast<std::int64_t>(left + Lists->Removals.size()));
        m_view.CentreOnGauge(Form1Label::Label3);
    }

    const std::size_t removals = Lists->Removals.size();
    const std::size_t notRemoved = RemoveDroppedFiles(notApplied);
    notAppliedCount += notRemoved;
    EntriesNotApplied += static_cast<int>(notRemoved);
    if (count + removals > 0) {
        if (notAppliedCount == 0) {
            SetLabel(Form1Label::Label3, MessageId::FilesUpdated);
        } else {
            const text::LocalText label = text::FormatText(MessageId::FilesNotUpdated, LangCode,
                                                           {std::to_string(notAppliedCount)});
            SetLabelBytes(Form1Label::Label3, label.bytes, ui::CharsetOf(label));
        }
        m_view.CentreOnGauge(Form1Label::Label3);
    }

    const std::string localListPath = AppDir + std::string(kLocalListFile);
    if (update::SaveList(Lists->LocalList, localListPath)) {
        LocalListSaved = true;
    } else {
        // Left unsaved, so the close tries once more; the files themselves are in place.
        ShowText(MessageId::LocalListNotSaved, {localListPath});
    }
    if (notAppliedCount > 0) {
        // Not up to date: the player hears which files and why, and gets no start button
        // that would say all was done.
        ShowNotApplied(notApplied, notAppliedCount, count + removals);
        m_view.ShowNews(AppDir + std::string(kNewsFile));
        Stage = Stage::Updated;
        LastRun = RunOutcome::Finished;
        return;
    }
    ShowStart();
    ShowNewsPage();
    Stage = Stage::Updated;
    LastRun = RunOutcome::Finished;
}

}  // namespace orvane::app
