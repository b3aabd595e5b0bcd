#include "platform/background.h"

#include <utility>

namespace orvane::platform {

// Shared by the window's thread, the work's thread and the calls it posted.
struct BackgroundWork::Run {
    std::atomic<bool> stop{false};
    // Read and written on the window's thread only (Cancel and the posted calls).
    bool dropped = false;
};

const std::atomic<bool>& BackgroundWork::Channel::StopFlag() const {
    return m_run->stop;
}

void BackgroundWork::Channel::Post(PostedCall call) const {
    PostCall([run = m_run, call = std::move(call)] {
        if (!run->dropped) {
            call();
        }
    });
}

BackgroundWork::~BackgroundWork() {
    Cancel();
}

void BackgroundWork::Start(Work work, Done done) {
    Cancel();
    auto run = std::make_shared<Run>();
    m_run = run;
    // Taken here, before the thread exists, so that a runner of the queue of posted calls
    // waits for `done`; released once `done` is posted.
    PostsToCome toCome;
    m_thread = std::thread([this, run, work = std::move(work), done = std::move(done),
                            toCome = std::move(toCome)]() mutable {
        std::exception_ptr failure;
        {
            NoPumpOnThisThread noPump;
            try {
                work(Channel(run));
            } catch (...) {
                failure = std::current_exception();
            }
            // The work's own objects go before `done` is posted.
            work = nullptr;
        }
        PostCall([this, run, done = std::move(done), failure] {
            // Dropped: the owner may be gone; nothing of it is touched.
            if (run->dropped) {
                return;
            }
            Join();
            m_run.reset();
            done(failure);
        });
        // What holds the owner's objects stays in the posted call; the thread ends here.
        PostsToCome ended = std::move(toCome);
    });
}

void BackgroundWork::Cancel() {
    if (!m_run) {
        return;
    }
    m_run->stop = true;
    Join();
    m_run->dropped = true;
    m_run.reset();
}

void BackgroundWork::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

}  // namespace orvane::platform
