#include "update/entry_bounds.h"

#include "update/gzip_buffer.h"
#include "update/list_line.h"
#include "update/update_list.h"

namespace orvane::update {
namespace {

// Fields of a server line up to its size; a changed-file entry puts "U" and an index before.
constexpr int kServerLineFields = 5;
constexpr int kChangedEntryPrefixFields = 2;
// Twenty digits would pass 64 bits.
constexpr std::size_t kMaxSizeDigits = 19;

}  // namespace

std::optional<std::uint64_t> InstalledSizeOf(std::string_view entry) {
    const int first =
        kServerLineFields + 1 + (IsChangedFileEntry(entry) ? kChangedEntryPrefixFields : 0);
    for (int n = first;; ++n) {
        const std::string_view field = FieldView(n, entry);
        if (field.empty()) {
            return std::nullopt;
        }
        if (field.substr(0, kInstalledSizeField.size()) != kInstalledSizeField) {
            continue;
        }
        const std::string_view digits = field.substr(kInstalledSizeField.size());
        if (digits.empty() || digits.size() > kMaxSizeDigits ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (const char ch : digits) {
            value = value * 10 + static_cast<std::uint64_t>(ch - '0');
        }
        return value;
    }
}

std::string InstalledSizeText(std::string_view localName, std::uint64_t installedSize) {
    return EnglishReason(
        {Reason::PastInstalledSize, {std::string(localName), std::to_string(installedSize)}});
}

DecodeBound DecodeBoundOf(std::string_view entry, std::string_view localName,
                          std::uint64_t maxFileBytes, bool inMemory) {
    const std::optional<std::uint64_t> installed = InstalledSizeOf(entry);
    if (installed && (!inMemory || *installed <= maxFileBytes)) {
        return {*installed,
                InstalledSizeText(localName, *installed),
                {Reason::PastInstalledSize, {std::string(localName), std::to_string(*installed)}}};
    }
    return {maxFileBytes,
            GunzipLimitText(maxFileBytes, localName),
            {Reason::PastMaxFile, {std::string(localName), std::to_string(maxFileBytes >> 20)}}};
}

}  // namespace orvane::update
