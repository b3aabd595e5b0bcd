#include "update/entry_file_sink.h"

#include <atomic>

#include "platform/error.h"
#include "platform/paths.h"

namespace orvane::update {
namespace {

// Beside the target, so the rename that puts it in place never crosses a file system. The
// counter keeps two fetches of the same target in one run apart.
std::string TemporaryBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + ".orvane-fetch" + std::to_string(counter++);
}

}  // namespace

// Decoded bytes are written in pieces of this size, not inflate's 16 KiB.
constexpr std::size_t kWriteBytes = 256 * 1024;

EntryFileSink::EntryFileSink(Kind kind, std::string target) : EntryFileSink(kind, target, target) {}

EntryFileSink::EntryFileSink(Kind kind, std::string target, const std::string& temporaryBase)
    : m_kind(kind),
      m_target(std::move(target)),
      m_temporary(TemporaryBeside(temporaryBase)),
      m_work([this](std::string_view bytes) { Process(bytes); }) {
    Reset();
    Open();
}

EntryFileSink::~EntryFileSink() {
    m_work.Drop();
    Discard();
}

void EntryFileSink::Open() {
    // Opened once: emptying a file by opening it again with O_TRUNC makes some file systems
    // (ext4) flush all of it on close, which costs as much as the fetch.
    m_exists = m_file.Open(platform::NativePath(m_temporary), platform::OpenMode::CreateTruncate,
                           platform::ShareMode::None);
    m_outcome.writeFailed = !m_exists;
}

void EntryFileSink::Reset() {
    m_outcome = {};
    m_decoded = 0;
    m_held = 0;
    m_buffer.clear();
    m_hash = std::make_unique<Sha256>();
    m_decoder.reset();
    if (m_kind == Kind::Decode) {
        m_decoder = std::make_unique<GzipStreamDecoder>([this](std::string_view bytes) {
            m_decoded += bytes.size();
            if (m_decoded > m_decodeLimit)
                throw Error(m_overLimitText);
            Write(bytes);
        });
    }
}

void EntryFileSink::Restart() {
    m_work.Drop();
    const bool wasOpen = m_file.IsOpen();
    Reset();
    if (!wasOpen) {
        Open();  // its folder may exist by now
    } else if (m_written > 0 && !(m_file.Truncate(0) && m_file.Seek(0))) {
        m_outcome.writeFailed = true;
    }
    m_written = 0;
}

void EntryFileSink::Write(std::string_view bytes) {
    if (m_outcome.writeFailed)
        return;
    if (m_buffer.empty() && bytes.size() >= SerialWork::kBlockBytes) {
        if (!m_file.Write(bytes.data(), bytes.size()))
            m_outcome.writeFailed = true;
        m_written += bytes.size();
        return;
    }
    m_buffer.append(bytes);
    if (m_buffer.size() >= kWriteBytes)
        Flush();
}

bool EntryFileSink::Flush() {
    if (!m_outcome.writeFailed && !m_buffer.empty()) {
        if (!m_file.Write(m_buffer.data(), m_buffer.size()))
            m_outcome.writeFailed = true;
        m_written += m_buffer.size();
    }
    m_buffer.clear();
    return !m_outcome.writeFailed;
}

void EntryFileSink::Body(std::string_view bytes) {
    m_held += bytes.size();
    m_work.Push(bytes);
}

void EntryFileSink::Process(std::string_view bytes) {
    m_hash->Update(bytes);
    // After a failure the bytes are still hashed and counted: the sizes and the digest are
    // tested before the failure is looked at, as for a body held in memory.
    if (m_outcome.decodeError)
        return;
    try {
        if (m_decoder) {
            m_decoder->Feed(bytes);
        } else {
            Write(bytes);
        }
    } catch (const Error& e) {
        m_outcome.decodeError = e.what();
    } catch (const std::exception&) {
        m_outcome.writeFailed = true;  // no memory for the write buffer
    }
}

EntryFileSink::Outcome EntryFileSink::Finish() {
    m_work.Wait();
    m_servedDigest = m_hash->Final();
    m_hash = std::make_unique<Sha256>();
    if (!m_outcome.decodeError && m_decoder) {
        try {
            m_decoder->Finish();
        } catch (const Error& e) {
            m_outcome.decodeError = e.what();
        }
    }
    Flush();
    if (!m_file.Close())
        m_outcome.writeFailed = true;
    return m_outcome;
}

bool EntryFileSink::ReplaceTarget() {
    m_work.Drop();
    m_file.Close();
    const bool moved = m_exists && platform::RenameReplace(platform::NativePath(m_temporary),
                                                           platform::NativePath(m_target));
    if (moved) {
        m_exists = false;
    } else {
        Discard();
    }
    return moved;
}

void EntryFileSink::Discard() {
    m_work.Drop();
    m_file.Close();
    if (m_exists) {
        platform::RemoveFile(platform::NativePath(m_temporary));
        m_exists = false;
    }
}

}  // namespace orvane::update
