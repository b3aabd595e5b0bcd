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
    if (OnEvent(CheckEvent::Force) == CheckReaction::Ignore || ForceUpdating ||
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
    if (!Lists || Closing || RunGoesOn()) {
        return;
    }
    ForceUpdating = true;
    Enter(RunPhase::Rebuild);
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

void TForm1::Button1Click() {
    if (OnEvent(CheckEvent::Update) == CheckReaction::Ignore) {
        return;
    }
    // An error out of the beginning ends the run as one out of a step does: what it made goes.
    std::optional<RunPhase> first = RunPhase::Failed;
    Guarded([this, &first] {
        first = BeginRun() ? std::optional<RunPhase>(RunPhase::Plan) : std::nullopt;
    });
    if (first) {
        Enter(*first);
    }
}

bool TForm1::BeginRun() {
    SetButton1(false);
    m_view.SetGaugeVisible(true);
    m_view.SetLabelVisible(Form1Label::Label3, true);
    if (!Lists || Closing || Stage == Stage::Updating) {
        return false;
    }
    Stage = Stage::Updating;
    m_lastRun = RunOutcome::Stopped;
    RunWork& run = m_run.work;
    run.lookups = std::make_unique<platform::PathLookupCache>();
    update::UpdateTarget& target = run.target;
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
    run.fetchAhead = MakeFetchAhead();
    target.fetched = run.fetchAhead.get();
    m_fetchAhead = run.fetchAhead.get();
    return true;
}

// --- The run's machine ----------------------------------------------------------------------

CheckReaction TForm1::OnEvent(CheckEvent event) {
    const CheckReaction check = OnCheckEvent(event);
    const CheckReaction run = OnRunEvent(event);
    return check != CheckReaction::Pass ? check : run;
}

CheckReaction TForm1::OnRunEvent(CheckEvent event) {
    const CheckReaction reaction = ReactionTo(m_runPhase, event);
    RunSteps& run = m_run;
    switch (reaction) {
        case CheckReaction::Pass:
        case CheckReaction::Ignore:
            break;
        case CheckReaction::Hold:
            ++run.holds;
            break;
        case CheckReaction::Resume:
            if (run.holds > 0 && --run.holds == 0 && run.stepDue) {
                run.stepDue = false;
                PostRunStep();
            }
            break;
        case CheckReaction::Stop:
            if (event == CheckEvent::ExitConfirmed && run.holds > 0) {
                --run.holds;
            }
            if (run.stepRunning) {
                // The step on the stack returns from its wait first; DeliverRunStep ends the
                // run then.
                run.stopRequested = true;
            } else {
                Enter(RunPhase::Stopped);
            }
            break;
    }
    return reaction;
}

void TForm1::PostRunStep() {
    if (m_run.stepPosted) {
        return;
    }
    m_run.stepPosted = true;
    platform::PostCall([this, life = std::weak_ptr<char>(m_life)] {
        if (!life.expired()) {
            DeliverRunStep();
        }
    });
}

void TForm1::DeliverRunStep() {
    RunSteps& run = m_run;
    run.stepPosted = false;
    if (!RunGoesOn() || run.stepRunning || m_net.Busy()) {
        // Ended meanwhile, or a network operation of the step runs: its arrival goes on.
        return;
    }
    if (run.holds > 0) {
        run.stepDue = true;
        return;
    }
    run.stepRunning = true;
    // An error that escapes a step ends the run, its text in a box, as it ends a handler.
    RunPhase next = RunPhase::Failed;
    bool returned = false;
    Guarded([this, &next, &returned] {
        if (m_run.then && m_wait.due) {
            CheckWait wait = std::move(m_wait);
            m_wait = CheckWait{};
            RunThenStep then = std::move(m_run.then);
            m_run.then = nullptr;
            wait.arrived();
            next = then(wait.failure);
        } else {
            next = Step(m_runPhase);
        }
        returned = true;
    });
    run.stepRunning = false;
    if (run.stopRequested || !returned) {
        // An operation the step had started goes with it.
        StopRunWait();
        if (run.stopRequested) {
            next = RunPhase::Stopped;
        }
    } else if (m_net.Busy()) {
        // The step waits for the network: its arrival goes on from here.
        return;
    }
    Enter(next);
}

void TForm1::Enter(RunPhase next) {
    m_runPhase = next;
    if (RunGoesOnIn(next)) {
        PostRunStep();
        return;
    }
    EndRun(next);
}

void TForm1::EndRun(RunPhase last) {
    // A network operation still running is cancelled; nothing of it arrives.
    StopRunWait();
    m_fetchAhead = nullptr;
    EndRunProgress();
    // The fetch-ahead goes with its temporary files, the chunk plans, the names' cache. A
    // call still posted stays counted: it finds the run ended and does nothing.
    m_run.work = RunWork{};
    m_run.stopRequested = false;
    m_run.holds = 0;
    m_run.stepDue = false;
    // An error leaves ForceUpdating set: the buttons stay dead.
    if (last != RunPhase::Failed) {
        ForceUpdating = false;
    }
}

bool TForm1::RunStopCame() const {
    return m_run.stopRequested || Closing || !Lists;
}

RunPhase TForm1::Step(RunPhase phase) {
    switch (phase) {
        case RunPhase::Rebuild:
            return StepRebuild();
        case RunPhase::Plan:
            return StepPlan();
        case RunPhase::Entry:
            return StepEntry();
        case RunPhase::Removals:
            return StepRemovals();
        case RunPhase::Save:
            return StepSave();
        case RunPhase::Finish:
            return StepFinish();
        default:
            return phase;
    }
}

RunPhase TForm1::StepRebuild() {
    if (!HttpMode) {
        update::BuildFullUpdateList(*Lists,
                                    update::ServerListFile(AppDir + std::string(kServerListFile)));
        return RebuildFrom();
    }
    if (!HttpBuffer) {
        return RunPhase::Stopped;
    }
    AwaitHttpGet(std::string(kServerListFile), FtpConfig.MaxListBytes(), HttpBuffer.get());
    return RunThen([this](std::exception_ptr failure) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        return RebuildListArrived();
    });
}

RunPhase TForm1::RebuildListArrived() {
    if (!getSucceeded) {
        // The buffer still holds the list of the check: never read that as this one.
        ShowMessage(MessageId::WebBusy);
        return RunPhase::Stopped;
    }
    auto bytes = std::make_shared<const std::string>(*HttpBuffer);
    if (!TrustKey) {
        update::BuildFullUpdateList(*Lists, update::ServerListBuffer(*bytes));
        return RebuildFrom();
    }
    // Fetched again, so checked again: the run installs what this copy names.
    auto body = std::make_shared<std::string>();
    AwaitHttpSignature(body.get());
    return RunThen([this, bytes, body](std::exception_ptr failure) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        if (!AcceptServerList(*bytes, HttpSignature(*body), HttpBaseUrl)) {
            platform::UserPrompt().ShowMessage(m_listRefusal->bytes, ui::CharsetOf(*m_listRefusal));
            return RunPhase::Stopped;
        }
        if (RunStopCame()) {  // the box's own loop may have run a close
            return RunPhase::Stopped;
        }
        update::BuildFullUpdateList(*Lists, update::ServerListBuffer(*bytes));
        return RebuildFrom();
    });
}

RunPhase TForm1::RebuildFrom() {
    FindRemovals();
    // LocalList now starts from nothing: a close in the middle of the run must save what it
    // holds, or update2.dat would go on claiming versions of files being replaced.
    LocalListSaved = false;
    return BeginRun() ? RunPhase::Plan : RunPhase::Stopped;
}

RunPhase TForm1::RunThen(RunThenStep then) {
    if (!m_net.Busy()) {
        return then({});
    }
    m_run.then = std::move(then);
    return m_runPhase;
}

void TForm1::StopRunWait() {
    if (m_run.then) {
        m_run.then = nullptr;
        StopNetWait();
    }
}

RunPhase TForm1::StepPlan() {
    RunWork& run = m_run.work;
    // The chunked entries are planned first, before anything is fetched ahead: their indexes
    // fetched and their installed files cut, so the progress counts the chunks to fetch, not
    // the whole files (nor the indexes, fetched before it begins). A forced run has no changed
    // files. One step: its waits for the network are the transfer's.
    if (!ForceUpdating) {
        const std::vector<std::string> todo = Lists->TodoList;  // a wait may free the lists
        run.plans = std::make_unique<update::RunChunkPlans>(todo, AppDir, *m_transfer,
                                                            [this] { return RunStopCame(); });
        if (RunStopCame()) {
            return RunPhase::Stopped;
        }
    }
    BeginRunProgress();
    for (std::size_t i = 0; run.plans && i < run.plans->Entries().size() && m_runProgress; ++i) {
        const update::PlannedChunks& planned = run.plans->Entries()[i];
        if (planned.state == update::PlannedChunks::State::Planned) {
            m_runProgress->Planned(i, planned.bytesToFetch, planned.bytesReused);
        }
    }
    run.count = Lists->TodoList.size();
    return run.count > 0 ? RunPhase::Entry : RunPhase::Removals;
}

RunPhase TForm1::StepEntry() {
    RunWork& run = m_run.work;
    const std::size_t i = run.next++;
    m_view.SetGaugeProgress(0);
    SetStatus(net::kFtpStatusTransferStart);
    EntryDoneForProgress(i);
    const std::string entry(Lists->TodoList[i]);
    const std::string localName = FirstPendingName();

    EntryApplied = false;
    if (run.fetchAhead) {
        run.fetchAhead->Advance(i);
    }
    update::UpdateTarget& target = run.target;
    const update::PlannedChunks* planned =
        run.plans && i < run.plans->Entries().size() ? &run.plans->Entries()[i] : nullptr;
    target.chunkPlan = run.plans ? run.plans->PlanOf(i) : nullptr;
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
    if (run.plans) {
        run.plans->Forget(i);
    }
    if (planned && planned->state == update::PlannedChunks::State::Planned && !result.fromChunks &&
        m_runProgress) {
        m_runProgress->FellBack(i);
    }
    // The entry's waits are over: a close that came during them has freed the lists.
    if (RunStopCame() || result.outcome == update::EntryOutcome::ListGone) {
        return RunPhase::Stopped;
    }
    return RecordEntry(i, localName, result);
}

RunPhase TForm1::RecordEntry(std::size_t i, const std::string& localName,
                             const update::EntryResult& result) {
    RunWork& run = m_run.work;
    EntryApplied = HttpMode && result.outcome == update::EntryOutcome::Applied;
    const bool applied = result.outcome == update::EntryOutcome::Applied;
    m_view.ShowEntryDone(
        {i, run.count, localName, applied, result.reason, result.alreadyInstalled});

    if (result.outcome == update::EntryOutcome::FileInUse) {
        // Closing saves what was applied so far; this entry is not among it.
        ShowMessage(MessageId::FileInUse);
        Close();
        return RunPhase::Stopped;
    }
    const bool refused = result.outcome == update::EntryOutcome::Refused;
    if (HttpMode && !EntryApplied && !refused) {
        ShowMessage(MessageId::WebBusy);
        Close();
        return RunPhase::Stopped;
    }
    if (!applied) {
        // Found again at the next start (over FTP); a refused name is passed over on both.
        ++m_entriesNotApplied;
        if (++run.notAppliedCount <= kNotAppliedShown) {
            run.notApplied.push_back(NotAppliedLine(result.localName, result.why, LangCode).bytes);
        }
    }
    if (!Lists->PendingNames.empty()) {
        Lists->PendingNames.pop_front();
    }
    const std::size_t left = Lists->PendingNames.size();
    SetLabel(Form1Label::Label3, MessageId::FilesRemaining,
             static_cast<std::int64_t>(left + Lists->Removals.size()));
    m_view.CentreOnGauge(Form1Label::Label3);
    return run.next < run.count ? RunPhase::Entry : RunPhase::Removals;
}

RunPhase TForm1::StepRemovals() {
    RunWork& run = m_run.work;
    run.removals = Lists->Removals.size();
    const std::size_t notRemoved = RemoveDroppedFiles(run.notApplied);
    run.notAppliedCount += notRemoved;
    m_entriesNotApplied += static_cast<int>(notRemoved);
    if (run.count + run.removals > 0) {
        if (run.notAppliedCount == 0) {
            SetLabel(Form1Label::Label3, MessageId::FilesUpdated);
        } else {
            const text::LocalText label = text::FormatText(MessageId::FilesNotUpdated, LangCode,
                                                           {std::to_string(run.notAppliedCount)});
            SetLabelBytes(Form1Label::Label3, label.bytes, ui::CharsetOf(label));
        }
        m_view.CentreOnGauge(Form1Label::Label3);
    }
    return RunPhase::Save;
}

RunPhase TForm1::StepSave() {
    const std::string localListPath = AppDir + std::string(kLocalListFile);
    if (update::SaveList(Lists->LocalList, localListPath)) {
        LocalListSaved = true;
    } else {
        // Left unsaved, so the close tries once more; the files themselves are in place.
        ShowText(MessageId::LocalListNotSaved, {localListPath});
    }
    return RunPhase::Finish;
}

RunPhase TForm1::StepFinish() {
    const RunWork& run = m_run.work;
    if (run.notAppliedCount > 0) {
        // Not up to date: the player hears which files and why, and gets no start button
        // that would say all was done.
        ShowNotApplied(run.notApplied, run.notAppliedCount, run.count + run.removals);
        m_view.ShowNews(AppDir + std::string(kNewsFile));
    } else {
        ShowStart();
        ShowNewsPage();
    }
    Stage = Stage::Updated;
    m_lastRun = RunOutcome::Finished;
    return RunPhase::Done;
}

}  // namespace orvane::app
