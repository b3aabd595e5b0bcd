#include "update/chunk_index.h"

#include <cstring>

#include "platform/error.h"

namespace orvane::update {
namespace {

// Fields of a line before any the chunk field may be: type, names, version, size, digests.
constexpr int kFirstChunkFieldNumber = 8;

void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

void PutU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

std::uint64_t GetLittleEndian(std::string_view bytes, std::size_t offset, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value =
            (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

[[noreturn]] void Refuse(const std::string& why) {
    throw Error("damaged chunk index: " + why);
}

// Checks the records against the header's sizes; both the reader and the writer use it.
void CheckRecords(const ChunkIndex& index) {
    if (!ValidChunkSizes(index.sizes)) {
        Refuse("its chunk sizes " + std::to_string(index.sizes.min) + "/" +
               std::to_string(index.sizes.average) + "/" + std::to_string(index.sizes.max) +
               " are none a cutter uses");
    }
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < index.chunks.size(); ++i) {
        const std::uint32_t length = index.chunks[i].length;
        const bool last = i + 1 == index.chunks.size();
        if (length == 0 || length > index.sizes.max || (!last && length < index.sizes.min)) {
            Refuse("chunk " + std::to_string(i + 1) + " has " + std::to_string(length) +
                   " bytes, outside " + std::to_string(last ? 1 : index.sizes.min) + " to " +
                   std::to_string(index.sizes.max));
        }
        total += length;
    }
    if (total != index.totalSize) {
        Refuse("its chunks add up to " + std::to_string(total) + " bytes, not the file's " +
               std::to_string(index.totalSize));
    }
}

}  // namespace

std::string FormatChunkIndex(const ChunkIndex& index) {
    CheckRecords(index);
    if (kChunkIndexHeaderSize + index.chunks.size() * kChunkRecordSize > kMaxChunkIndexSize) {
        Refuse("it would have " + std::to_string(index.chunks.size()) + " chunks, more than " +
               std::to_string((kMaxChunkIndexSize - kChunkIndexHeaderSize) / kChunkRecordSize));
    }
    std::string out(kChunkIndexMagic, sizeof kChunkIndexMagic);
    PutU32(out, index.sizes.min);
    PutU32(out, index.sizes.average);
    PutU32(out, index.sizes.max);
    PutU32(out, static_cast<std::uint32_t>(index.chunks.size()));
    PutU64(out, index.totalSize);
    out.reserve(kChunkIndexHeaderSize + index.chunks.size() * kChunkRecordSize);
    for (const ChunkRecord& record : index.chunks) {
        PutU32(out, record.length);
        out.append(reinterpret_cast<const char*>(record.digest.data()), record.digest.size());
    }
    return out;
}

ChunkIndex ParseChunkIndex(std::string_view bytes) {
    if (bytes.size() > kMaxChunkIndexSize) {
        Refuse("it has " + std::to_string(bytes.size()) + " bytes, more than the " +
               std::to_string(kMaxChunkIndexSize) + " an index may have");
    }
    if (bytes.size() < kChunkIndexHeaderSize) {
        Refuse("it has " + std::to_string(bytes.size()) + " bytes, less than its " +
               std::to_string(kChunkIndexHeaderSize) + "-byte header");
    }
    if (std::memcmp(bytes.data() + kChunkIndexMagicOffset, kChunkIndexMagic,
                    sizeof kChunkIndexMagic) != 0) {
        Refuse("it does not begin with ORVIDX1");
    }
    ChunkIndex index;
    index.sizes.min = static_cast<std::uint32_t>(GetLittleEndian(bytes, kChunkIndexMinOffset, 4));
    index.sizes.average =
        static_cast<std::uint32_t>(GetLittleEndian(bytes, kChunkIndexAverageOffset, 4));
    index.sizes.max = static_cast<std::uint32_t>(GetLittleEndian(bytes, kChunkIndexMaxOffset, 4));
    const std::uint64_t count = GetLittleEndian(bytes, kChunkIndexCountOffset, 4);
    index.totalSize = GetLittleEndian(bytes, kChunkIndexTotalOffset, 8);
    const std::size_t records = bytes.size() - kChunkIndexHeaderSize;
    if (records % kChunkRecordSize != 0 || records / kChunkRecordSize != count) {
        Refuse("its header names " + std::to_string(count) + " chunks, but " +
               std::to_string(records) + " bytes follow it (" + std::to_string(kChunkRecordSize) +
               " a chunk)");
    }
    index.chunks.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < index.chunks.size(); ++i) {
        const std::size_t at = kChunkIndexHeaderSize + i * kChunkRecordSize;
        index.chunks[i].length = static_cast<std::uint32_t>(GetLittleEndian(bytes, at, 4));
        std::memcpy(index.chunks[i].digest.data(), bytes.data() + at + 4, kSha256Size);
    }
    CheckRecords(index);
    return index;
}

std::string ChunkFileName(const Sha256Digest& digest) {
    return ToHex(digest) + std::string(kChunkSuffix);
}

std::string ChunkIndexFileName(const Sha256Digest& digest) {
    return ToHex(digest) + std::string(kChunkIndexSuffix);
}

std::string ServedChunkPath(const Sha256Digest& digest) {
    return std::string(kChunkFolderName) + "/" + ChunkFileName(digest);
}

std::string ServedChunkIndexPath(const Sha256Digest& digest) {
    return std::string(kChunkFolderName) + "/" + ChunkIndexFileName(digest);
}

bool IsChunkFolderFileName(std::string_view name) {
    constexpr std::size_t kHexDigits = 2 * kSha256Size;
    if (name.size() <= kHexDigits || !IsHexDigest(name.substr(0, kHexDigits))) {
        return false;
    }
    const std::string_view suffix = name.substr(kHexDigits);
    return suffix == kChunkSuffix || suffix == kChunkIndexSuffix;
}

std::optional<Sha256Digest> ChunkIndexOfLine(std::string_view line) {
    // One pass over the fields, so a line of many fields costs no more than its length.
    int number = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') {
            ++i;
        }
        const std::string_view field = line.substr(start, i - start);
        if (++number >= kFirstChunkFieldNumber &&
            field.substr(0, kChunkIndexField.size()) == kChunkIndexField) {
            return ParseSha256Hex(field.substr(kChunkIndexField.size()));
        }
    }
    return std::nullopt;
}

}  // namespace orvane::update
