#include "update/serial_work.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane::update {

// The worker threads and the queues with blocks ready for them.
class SerialWorkers {
public:
    static SerialWorkers& Shared() {
        // Never destroyed: a thread of the program may still push or wait while static
        // objects are torn down at exit, and a worker blocked on the condition needs it.
        static SerialWorkers* const workers = new SerialWorkers;
        return *workers;
    }

    std::mutex mutex;

    // Puts a queue with blocks in the ready list (the mutex held).
    void Schedule(SerialWork& work) {
        if (work.m_scheduled) {
            return;
        }
        work.m_scheduled = true;
        m_ready.push_back(&work);
        if (m_idle == 0 && m_threads.size() < SerialWork::WorkerLimit()) {
            try {
                m_threads.emplace_back([this] { Run(); }).detach();
                return;
            } catch (const std::system_error&) {
                // No thread to be had: the ones running serve this queue too.
                if (m_threads.empty()) {
                    m_ready.pop_back();
                    work.m_scheduled = false;
                    work.m_blocks.clear();
                    work.m_queued = 0;
                    throw;
                }
            }
        }
        m_wake.notify_one();
    }
    // Takes a queue out of the ready list (the mutex held).
    void Unschedule(SerialWork& work) {
        if (!work.m_scheduled) {
            return;
        }
        m_ready.erase(std::remove(m_ready.begin(), m_ready.end(), &work), m_ready.end());
        work.m_scheduled = false;
    }

private:
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return !m_ready.empty(); });
            --m_idle;
            SerialWork& work = *m_ready.front();
            m_ready.pop_front();
            SerialWork::Item item = std::move(work.m_blocks.front());
            work.m_blocks.pop_front();
            work.m_running = true;
            lock.unlock();
            if (item.task) {
                item.task();
            } else {
                work.m_process(item.bytes);
            }
            lock.lock();
            work.m_queued -= item.bytes.size();
            work.m_running = false;
            // One block at a time, then the queue goes to the back: many files at once all
            // move on, and one queue is never in two workers' hands.
            if (work.m_blocks.empty()) {
                work.m_scheduled = false;
            } else {
                m_ready.push_back(&work);
            }
            work.m_changed.notify_all();
        }
    }

    std::deque<SerialWork*> m_ready;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    std::condition_variable m_wake;
};

SerialWork::SerialWork(std::function<void(std::string_view)> process)
    : m_process(std::move(process)) {}

SerialWork::~SerialWork() {
    Drop();
}

std::size_t SerialWork::WorkerLimit() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void SerialWork::Push(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    SerialWorkers& workers = SerialWorkers::Shared();
    std::unique_lock lock(workers.mutex);
    m_changed.wait(lock, [this] { return m_queued <= kQueuedBytes; });
    // The last block grows until it is full (a worker takes it under the same mutex).
    if (!m_blocks.empty() && !m_blocks.back().task &&
        m_blocks.back().bytes.size() + bytes.size() <= kBlockBytes) {
        m_blocks.back().bytes.append(bytes);
    } else {
        Item item;
        item.bytes.reserve(std::max(bytes.size(), kBlockBytes));
        item.bytes.append(bytes);
        m_blocks.push_back(std::move(item));
    }
    m_queued += bytes.size();
    workers.Schedule(*this);
}

void SerialWork::PushTask(std::function<void()> task) {
    SerialWorkers& workers = SerialWorkers::Shared();
    std::unique_lock lock(workers.mutex);
    m_blocks.push_back(Item{std::string(), std::move(task)});
    workers.Schedule(*this);
}

void SerialWork::Wait() {
    std::unique_lock lock(SerialWorkers::Shared().mutex);
    m_changed.wait(lock, [this] { return m_blocks.empty() && !m_running; });
}

void SerialWork::Drop() {
    SerialWorkers& workers = SerialWorkers::Shared();
    std::unique_lock lock(workers.mutex);
    workers.Unschedule(*this);
    for (const Item& item : m_blocks) {
        m_queued -= item.bytes.size();
    }
    m_blocks.clear();
    m_changed.wait(lock, [this] { return !m_running; });
}

}  // namespace orvane::update
