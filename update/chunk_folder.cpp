#include "update/chunk_folder.h"

#include <fstream>

#include "platform/error.h"
#include "update/publish_gzip.h"

namespace orvane::update {
namespace fs = std::filesystem;

namespace {

std::string Shown(fs::path path) {
    return "\"" + path.make_preferred().string() + "\"";
}

// Whether `to` is now a copy of `from`: a hard link, or else a copy.
bool LinkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (!ec) {
        return true;
    }
    ec.clear();
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

}  // namespace

std::optional<ChunkIndex> ReadChunkIndexFile(const fs::path& folder, const Sha256Digest& digest) {
    const fs::path path = folder / ChunkIndexFileName(digest);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxChunkIndexSize) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
        Sha256Of(bytes) != digest) {
        return std::nullopt;
    }
    try {
        return ParseChunkIndex(bytes);
    } catch (const Error&) {
        return std::nullopt;
    }
}

ChunkFolderWriter::ChunkFolderWriter(fs::path folder, const ChunkSizes& sizes)
    : m_folder(std::move(folder)), m_chunker(sizes) {
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    if (ec) {
        throw Error("cannot create the chunk folder " + Shown(m_folder) + ": " + ec.message());
    }
    m_index.sizes = sizes;
    m_chunk.reserve(sizes.max);
    m_whole.emplace();
}

bool ChunkFolderWriter::KeepFrom(const fs::path& earlier, const Sha256Digest& digest) {
    const std::string indexName = ChunkIndexFileName(digest);
    if (m_names.count(indexName) != 0) {
        return true;
    }
    const std::optional<ChunkIndex> index = ReadChunkIndexFile(earlier, digest);
    if (!index) {
        return false;
    }
    for (const ChunkRecord& record : index->chunks) {
        const std::string name = ChunkFileName(record.digest);
        if (m_names.count(name) != 0) {
            continue;
        }
        if (!LinkOrCopy(earlier / name, m_folder / name)) {
            return false;
        }
        m_names.insert(name);
    }
    if (!LinkOrCopy(earlier / indexName, m_folder / indexName)) {
        return false;
    }
    m_names.insert(indexName);
    return true;
}

void ChunkFolderWriter::Write(std::string_view bytes) {
    m_whole->Update(bytes);
    while (!bytes.empty()) {
        bool ends = false;
        const std::size_t used = m_chunker.Scan(bytes, ends);
        m_chunk.append(bytes.data(), used);
        bytes.remove_prefix(used);
        if (ends) {
            StoreChunk();
        }
    }
}

CutFile ChunkFolderWriter::End() {
    if (!m_chunk.empty()) {
        StoreChunk();
    }
    CutFile cut;
    cut.installedDigest = m_whole->Final();
    cut.size = m_index.totalSize;
    cut.chunks = m_index.chunks.size();
    const std::string bytes = FormatChunkIndex(m_index);
    cut.indexDigest = Sha256Of(bytes);
    const std::string name = ChunkIndexFileName(cut.indexDigest);
    if (m_names.count(name) == 0) {
        WriteWhole(name, bytes);
    }
    // Ready for the next file.
    m_chunker.Reset();
    m_index.chunks.clear();
    m_index.totalSize = 0;
    m_whole.emplace();
    return cut;
}

void ChunkFolderWriter::StoreChunk() {
    const ChunkRecord record{static_cast<std::uint32_t>(m_chunk.size()), Sha256Of(m_chunk)};
    const std::string name = ChunkFileName(record.digest);
    if (m_names.count(name) == 0) {
        const std::string member = GzipDeterministic(m_chunk);
        WriteWhole(name, member);
        ++m_chunksWritten;
        m_chunkBytesWritten += member.size();
    }
    m_index.chunks.push_back(record);
    m_index.totalSize += record.length;
    m_chunk.clear();
}

void ChunkFolderWriter::WriteWhole(const std::string& name, std::string_view bytes) {
    // The folder is a publication's before it is served, so a file is complete or absent
    // by the time anyone can fetch it.
    const fs::path path = m_folder / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        throw Error("cannot write " + Shown(path) + " (is the disk full?)");
    }
    out.close();
    if (!out) {
        throw Error("cannot write " + Shown(path) + " (is the disk full?)");
    }
    m_names.insert(name);
}

}  // namespace orvane::update
