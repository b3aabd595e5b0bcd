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
      m_partial(temporaryBase),
      m_work([this](std::string_view bytes) { Process(bytes); }) {
    Reset();
}

EntryFileSink::~EntryFileSink() {
    Discard();
}

bool EntryFileSink::MayKeepPartial() const {
    return m_resume && m_opened && !m_finished && m_held > 0 && m_held < m_resume->size;
}

void EntryFileSink::KeepForResume(const ResumeKey& key, const std::string& otherBase) {
    if (m_opened || key.size < kResumeMinBytes) {
        return;
    }
    m_resume = key;
    m_partial = PartialPath(m_partial, key);
    if (m_kind == Kind::Copy) {
        m_temporary = m_partial;
    }
    if (!otherBase.empty()) {
        const std::string ours = platform::NativePath(m_partial);
        const std::string theirs = platform::NativePath(PartialPath(otherBase, key));
        if (theirs != ours && !platform::FileExists(ours) && platform::FileExists(theirs)) {
            platform::RenameNoReplace(theirs, ours);
        }
    }
    EnsureOpen();
}

void EntryFileSink::Open() {
    // Opened once: emptying a file by opening it again with O_TRUNC makes some file systems
    // (ext4) flush all of it on close, which costs as much as the fetch.
    const std::string temporary = platform::NativePath(m_temporary);
    m_exists =
        (m_resume && m_kind == Kind::Copy &&
         m_file.Open(temporary, platform::OpenMode::ReadWrite, platform::ShareMode::None)) ||
        m_file.Open(temporary, platform::OpenMode::CreateTruncate, platform::ShareMode::None);
    m_outcome.writeFailed = !m_exists;
}

void EntryFileSink::EnsureOpen() {
    if (m_opened) {
        return;
    }
    m_opened = true;
    Open();
    if (!m_resume || !m_exists) {
        return;
    }
    platform::File* kept = &m_file;
    if (m_kind == Kind::Decode) {
        const std::string partial = platform::NativePath(m_partial);
        if (!m_raw.Open(partial, platform::OpenMode::ReadWrite, platform::ShareMode::None) &&
            !m_raw.Open(partial, platform::OpenMode::CreateTruncate, platform::ShareMode::None)) {
            m_rawFailed = true;
            return;
        }
        kept = &m_raw;
    }
    const std::int64_t size = kept->Size();
    if (size > 0 && static_cast<std::uint64_t>(size) < m_resume->size) {
        m_held = static_cast<std::uint64_t>(size);
        m_resumed = true;
        const std::uint64_t bytes = m_held;
        m_work.PushTask([this, bytes] { Replay(bytes); });
    } else if (size != 0) {
        // All of it, or more: a whole file that was never put in place, or not this file.
        kept->Truncate(0);
    }
}

void EntryFileSink::Replay(std::uint64_t bytes) {
    platform::File& kept = m_kind == Kind::Copy ? m_file : m_raw;
    std::string block(SerialWork::kBlockBytes, '\0');
    bool read = kept.Seek(0);
    for (std::uint64_t left = bytes; read && left > 0;) {
        const std::int64_t n = kept.Read(
            block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size())));
        read = n > 0;
        if (!read) {
            break;
        }
        const std::string_view piece(block.data(), static_cast<std::size_t>(n));
        left -= piece.size();
        m_hash->Update(piece);
        if (m_decoder && !m_outcome.decodeError) {
            try {
                m_decoder->Feed(piece);
            } catch (const Error& e) {
                m_outcome.decodeError = e.what();
            } catch (const std::exception&) {
                m_outcome.writeFailed = true;
            }
        }
    }
    // What follows is written after the kept bytes.
    if (!read || !kept.Seek(static_cast<std::int64_t>(bytes))) {
        m_outcome.writeFailed = true;
        m_rawFailed = true;
    }
    if (m_kind == Kind::Copy) {
        m_written = bytes;
    } else {
        m_rawWritten = bytes;
    }
}

void EntryFileSink::Reset() {
    m_outcome = {};
    m_decoded = 0;
    m_held = 0;
    m_buffer.clear();
    m_finished = false;
    m_resumed = false;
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
    const bool opened = m_opened;
    const bool wasOpen = m_file.IsOpen();
    Reset();
    m_opened = true;
    if (!opened || !wasOpen) {
        m_file.Close();
        Open();  // its folder may exist by now
        if (opened && m_file.IsOpen() && m_file.Size() != 0) {
            m_outcome.writeFailed = !m_file.Truncate(0);  // a kept partial reopened
        }
    } else if (m_written > 0 && !(m_file.Truncate(0) && m_file.Seek(0))) {
        m_outcome.writeFailed = true;
    }
    m_written = 0;
    if (m_resume && m_kind == Kind::Decode) {
        if (!m_raw.IsOpen()) {
            m_rawFailed =
                !m_raw.Open(platform::NativePath(m_partial), platform::OpenMode::CreateTruncate,
                            platform::ShareMode::None);
        } else if (m_rawWritten > 0 || m_raw.Size() != 0) {
            m_rawFailed = !(m_raw.Truncate(0) && m_raw.Seek(0));
        } else {
            m_rawFailed = false;
        }
        m_rawWritten = 0;
    }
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
    EnsureOpen();
    m_finished = false;
    m_held += bytes.size();
    m_work.Push(bytes);
}

void EntryFileSink::Process(std::string_view bytes) {
    m_hash->Update(bytes);
    if (m_raw.IsOpen() && !m_rawFailed) {
        // The served bytes as they came, for a later sink to continue from.
        m_rawFailed = !m_raw.Write(bytes.data(), bytes.size());
        m_rawWritten += bytes.size();
    }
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
    if (m_finished) {
        return m_outcome;
    }
    EnsureOpen();
    m_work.Wait();
    m_finished = true;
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
    m_raw.Close();
    // A finished file may wait a while for its turn: it keeps no buffers (a new attempt
    // makes them again).
    std::string().swap(m_buffer);
    m_decoder.reset();
    return m_outcome;
}

bool EntryFileSink::ReplaceTarget() {
    m_work.Drop();
    m_file.Close();
    const bool moved = m_exists && platform::RenameReplace(platform::NativePath(m_temporary),
                                                           platform::NativePath(m_target));
    if (moved) {
        m_exists = false;
        RemovePartial();
    } else {
        m_finished = true;  // nothing of it is worth keeping
        Discard();
    }
    return moved;
}

void EntryFileSink::RemovePartial() {
    m_raw.Close();
    if (m_resume && m_kind == Kind::Decode) {
        platform::RemoveFile(platform::NativePath(m_partial));
    }
    m_resume.reset();
}

void EntryFileSink::Discard() {
    // Kept for a later sink: part of a body that was cut, undamaged as far as it came. What is
    // queued of it (at most SerialWork::kQueuedBytes) is written first.
    if (MayKeepPartial()) {
        m_work.Wait();
    } else {
        m_work.Drop();
    }
    // The workers' verdicts are read only once none of them holds a block.
    const bool keep =
        MayKeepPartial() && !m_outcome.decodeError && !m_outcome.writeFailed && !m_rawFailed;
    if (keep && m_kind == Kind::Copy) {
        Flush();
        if (m_file.Close() && !m_outcome.writeFailed) {
            m_exists = false;  // the temporary is the partial
            m_resume.reset();
            return;
        }
    }
    m_file.Close();
    if (m_exists) {
        platform::RemoveFile(platform::NativePath(m_temporary));
        m_exists = false;
    }
    if (keep) {
        m_raw.Close();
        m_resume.reset();
    } else {
        RemovePartial();
    }
}

}  // namespace orvane::update
