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

EntryFileSink::EntryFileSink(Kind kind, std::string target)
    : m_kind(kind), m_target(std::move(target)), m_temporary(TemporaryBeside(m_target)) {
    Restart();
}

EntryFileSink::EntryFileSink(Kind kind, std::string target, const std::string& temporaryBase)
    : m_kind(kind), m_target(std::move(target)), m_temporary(TemporaryBeside(temporaryBase)) {
    Restart();
}

EntryFileSink::~EntryFileSink() {
    Discard();
}

void EntryFileSink::Open() {
    m_file.Close();
    m_exists = m_file.Open(platform::NativePath(m_temporary), platform::OpenMode::CreateTruncate,
                           platform::ShareMode::None);
    m_outcome.writeFailed = !m_exists;
}

void EntryFileSink::Restart() {
    m_outcome = {};
    m_decoded = 0;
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
    Open();
}

void EntryFileSink::Write(std::string_view bytes) {
    if (m_outcome.writeFailed)
        return;
    if (!m_file.Write(bytes.data(), bytes.size()))
        m_outcome.writeFailed = true;
}

void EntryFileSink::Body(std::string_view bytes) {
    m_hash->Update(bytes);
    // After a failure the bytes are still hashed and counted: the sizes and the digest are
    // tested before the failure is looked at, as for a body held in memory.
    if (m_outcome.decodeError)
        return;
    if (!m_decoder) {
        Write(bytes);
        return;
    }
    try {
        m_decoder->Feed(bytes);
    } catch (const Error& e) {
        m_outcome.decodeError = e.what();
    }
}

EntryFileSink::Outcome EntryFileSink::Finish() {
    m_servedDigest = m_hash->Final();
    m_hash = std::make_unique<Sha256>();
    if (!m_outcome.decodeError && m_decoder) {
        try {
            m_decoder->Finish();
        } catch (const Error& e) {
            m_outcome.decodeError = e.what();
        }
    }
    if (!m_file.Close())
        m_outcome.writeFailed = true;
    return m_outcome;
}

bool EntryFileSink::ReplaceTarget() {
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
    m_file.Close();
    if (m_exists) {
        platform::RemoveFile(platform::NativePath(m_temporary));
        m_exists = false;
    }
}

}  // namespace orvane::update
