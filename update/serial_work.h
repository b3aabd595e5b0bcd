#pragma once

// Bytes handed from the thread that receives them to a shared set of worker threads, which
// process each queue's bytes in the order they came, one block at a time, never two blocks of
// one queue at once. The workers (one per core at most) are started as they are needed and
// serve every queue of the process.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace orvane::update {

class SerialWork {
public:
    // Pieces are gathered into blocks of this size before a worker takes them.
    static constexpr std::size_t kBlockBytes = 128 * 1024;
    // Push waits while more than this is queued: a queue holds at most this, plus the piece
    // being pushed and the block a worker has in hand.
    static constexpr std::size_t kQueuedBytes = 512 * 1024;

    // `process` runs on a worker thread for each block, in order; it must not throw.
    explicit SerialWork(std::function<void(std::string_view block)> process);
    // Drops what is queued and waits for the block in hand.
    ~SerialWork();
    SerialWork(const SerialWork&) = delete;
    SerialWork& operator=(const SerialWork&) = delete;

    // Queues a copy of the bytes; waits first while the queue is full.
    void Push(std::string_view bytes);
    // Queues a step that runs on a worker in its turn, between the blocks before and after it.
    void PushTask(std::function<void()> task);
    // Waits until every queued block has been processed.
    void Wait();
    // Drops every queued block and waits until no worker holds one of this queue.
    void Drop();

    // Worker threads the process may run (one per core).
    static std::size_t WorkerLimit();

private:
    friend class SerialWorkers;

    std::function<void(std::string_view)> m_process;
    // Guarded by the workers' mutex:
    struct Item {
        std::string bytes;
        std::function<void()> task;  // run instead of `process` when set
    };
    std::deque<Item> m_blocks;
    std::size_t m_queued = 0;  // bytes in m_blocks
    bool m_scheduled = false;  // in the workers' ready list
    bool m_running = false;    // a worker holds a block of this queue
    std::condition_variable m_changed;
};

}  // namespace orvane::update
