#pragma once

// Where a fetched entry's body goes while it arrives: decoded (a gzip file or package) or as
// it is (a plain file) into a temporary file beside its target, with the SHA-256 of the bytes
// as served taken on the way. The update run puts the temporary file in place only once the
// fetch, the sizes and the digest are known to be right; until then the target is untouched.
// The hashing, decoding and writing run on the shared worker threads (SerialWork), in the
// order the bytes came, so the thread that receives them never decodes. Memory stays below
// 1 MiB a sink whatever the size of the file: the queue's bound, a write buffer and zlib's.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file.h"
#include "update/digest.h"
#include "update/gzip_buffer.h"
#include "update/gzip_stream.h"
#include "update/resume_key.h"
#include "update/serial_work.h"

namespace orvane::update {

class EntryFileSink {
public:
    enum class Kind {
        Decode,  // "E" and "C": gunzip as GunzipBuffer would
        Copy,    // "O": the bytes as they are
    };

    // `target`: the program path the file will replace (AppDir + local name, or for a package
    // its gunzipped copy). The temporary file is the target's path with a suffix, so it lands
    // in the same folder and a rename puts it in place. The folder must exist.
    EntryFileSink(Kind kind, std::string target);
    // As above with the temporary file named after `temporaryBase` instead of the target: for
    // a target whose folder does not exist yet (it is made only when the file is put in
    // place), a base in a folder of the same volume that does.
    EntryFileSink(Kind kind, std::string target, const std::string& temporaryBase);
    // Removes the temporary file unless it was taken; a partial kept for resume stays.
    ~EntryFileSink();
    EntryFileSink(const EntryFileSink&) = delete;
    EntryFileSink& operator=(const EntryFileSink&) = delete;

    // The most the decoded bytes may come to (Decode only): past it the body counts as
    // damaged with the text GunzipBuffer raises for the same limit and `localName`, the
    // entry's local name. Set before the first Body.
    void SetDecodeLimit(std::uint64_t bytes, std::string localName) {
        m_decodeLimit = bytes;
        m_overLimitText = GunzipLimitText(bytes, localName);
    }
    // As SetDecodeLimit, with `overLimitText` as the damage's text past it.
    void SetDecodeBound(std::uint64_t bytes, std::string overLimitText) {
        m_decodeLimit = bytes;
        m_overLimitText = std::move(overLimitText);
    }

    // Keeps what arrives for a later sink of the same `key` should this one not finish (a cut
    // fetch, a closed window, a killed process), and picks up what an earlier one kept: its
    // bytes are fed again to the hash and the decoder before any new ones, and HeldBytes
    // counts them. A plain file's temporary is its served bytes already; a gzip file or package
    // keeps its served bytes in a partial file beside the decoded one. Call before anything
    // else; a file under kResumeMinBytes is not kept. `otherBase`, when given, is where an
    // earlier sink may have kept it instead (beside another temporary base on the same
    // volume): such a partial is moved beside this sink's base first.
    void KeepForResume(const ResumeKey& key, const std::string& otherBase = {});
    // The sink began with bytes an earlier one kept.
    bool Resumed() const { return m_resumed; }

    // A new attempt: the temporary file is emptied and the decoding starts over. What is
    // still queued of the last attempt is dropped, and so is a partial picked up.
    void Restart();
    // The next bytes as served: queued for a worker (waiting while the queue is full).
    void Body(std::string_view bytes);
    // Bytes of the file the sink holds: picked up, and taken by Body in this attempt.
    std::uint64_t HeldBytes() const { return m_held; }
    // How the body came out once complete.
    struct Outcome {
        // The text the in-memory decoding raises for the same bytes ("error zip format",
        // "data error"); nothing when they decode.
        std::optional<std::string> decodeError;
        // The temporary file could not be created or written in full (a full disk).
        bool writeFailed = false;
    };
    // The body is complete: waits for the workers, then the decoding is finished and the file
    // closed. Called again before another Body or Restart, gives the same outcome.
    Outcome Finish();

    // The SHA-256 of the bytes as served (valid after Finish).
    const Sha256Digest& ServedDigest() const { return m_servedDigest; }
    // The temporary file's program path.
    const std::string& TemporaryPath() const { return m_temporary; }
    // Puts the temporary file in place of the target (replacing it); false when the rename
    // failed, and then the temporary file is removed.
    bool ReplaceTarget();
    // Removes the temporary file now, keeping a partial for resume unless the whole body came
    // (Finish was called: it was judged) or it is damaged.
    void Discard();

private:
    void Process(std::string_view bytes);
    void Write(std::string_view bytes);
    bool Flush();
    void Open();
    void EnsureOpen();
    void Reset();
    void Replay(std::uint64_t bytes);
    void RemovePartial();
    bool MayKeepPartial() const;  // from what the feeding thread knows

    Kind m_kind;
    std::string m_target;
    std::string m_temporary;
    platform::File m_file;
    std::unique_ptr<GzipStreamDecoder> m_decoder;
    std::unique_ptr<Sha256> m_hash;
    Sha256Digest m_servedDigest{};
    Outcome m_outcome;  // of this attempt so far
    std::uint64_t m_decodeLimit = kDefaultGunzipLimitBytes;
    std::string m_overLimitText = GunzipLimitText(kDefaultGunzipLimitBytes);
    std::uint64_t m_decoded = 0;  // bytes decoded in this attempt
    std::uint64_t m_written = 0;  // bytes written to the temporary file in this attempt
    std::uint64_t m_held = 0;     // bytes taken by Body in this attempt
    std::string m_buffer;         // decoded bytes not yet written
    bool m_exists = false;        // the temporary file is on disk
    bool m_opened = false;        // the files were opened (they are, once anything is fed)
    bool m_finished = false;      // Finish ran since the last Restart
    // Resume: the key, the partial of served bytes (the temporary itself for Copy), and its
    // state. The partial's bytes written are m_written (Copy) or m_rawWritten (Decode).
    std::optional<ResumeKey> m_resume;
    std::string m_partial;
    platform::File m_raw;
    std::uint64_t m_rawWritten = 0;
    bool m_rawFailed = false;
    bool m_resumed = false;
    // Last, so it is gone (no worker holds a block) before anything it uses.
    SerialWork m_work;
};

}  // namespace orvane::update
