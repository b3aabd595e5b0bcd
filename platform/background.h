#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "platform/pump.h"

namespace orvane::platform {

// One piece of work at a time on a thread of its own, for a wait that must not hold the
// window's thread (a network operation). The work never pumps (NoPumpOnThisThread); what it
// reports, and its end, come back to the window's thread as posted calls, in order. Once the
// work is cancelled, none of its calls that have not run yet runs. Started, cancelled and
// destroyed on the window's thread; everything the work touches is the work's alone until
// its end has been posted (or Cancel has returned).
class BackgroundWork {
    struct Run;

public:
    // What the work's thread sees of its run.
    class Channel {
    public:
        // Set once the run is cancelled: the work's waits watch it and end early.
        const std::atomic<bool>& StopFlag() const;
        // Posts `call` to the window's thread after everything posted before; it does not run
        // once the run was cancelled.
        void Post(PostedCall call) const;

    private:
        friend class BackgroundWork;
        explicit Channel(std::shared_ptr<Run> run) : m_run(std::move(run)) {}
        std::shared_ptr<Run> m_run;
    };

    using Work = std::function<void(const Channel& channel)>;
    // Given what escaped the work (none when it returned).
    using Done = std::function<void(std::exception_ptr failure)>;

    BackgroundWork() = default;
    // Cancels a run that is still going.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work` on a new thread (a run still going is cancelled first); once it has ended,
    // `done` runs on the window's thread, after the calls the work posted.
    void Start(Work work, Done done);

    // Ends the run: its stop flag set, its thread waited for, and its posted calls (`done`
    // too) dropped. The waits of net/ see the flag within a few milliseconds (a name lookup
    // in progress within its grace of 50 ms), so this returns about as fast. Does nothing
    // without a run.
    void Cancel();

    // A run was started and its `done` has not run yet (nor was it cancelled).
    bool Busy() const { return m_run != nullptr; }

private:
    // The thread of the run that has ended, waited for.
    void Join();

    std::shared_ptr<Run> m_run;
    std::thread m_thread;
};

}  // namespace orvane::platform
