/*
 * Reads the server list and the remembered choice, keeps the selection and writes it back on
 * confirmation. Load has to run first: it sets the directory Confirm writes to and fills the lines
 * and entries a position refers to. For a list with lines in it both have the same length, because
 * the any-server entry takes the place of the last line, so one position indexes both.
 */
#include "ui/server_dialog_model.h"

#include <charconv>
#include <limits>

#include "platform/file.h"
#include "platform/paths.h"
#include "ui/text/language.h"
#include "update/file_routines.h"
#include "update/list_line.h"

namespace orvane::ui {
namespace {

// The file's size when it can be opened, or -1.
std::int64_t FileSize(const std::string& nativePath) {
    platform::File file;
    if (!file.Open(nativePath, platform::OpenMode::Read, platform::ShareMode::ReadWrite)) {
        return -1;
    }
    return file.Size();
}

// The first line of isp1.dat, or nothing when the file cannot be read. Only the head of the
// file is read: the first line is all that counts.
std::optional<std::string> ReadFirstLine(const std::string& nativePath) {
    platform::File file;
    if (!file.Open(nativePath, platform::OpenMode::Read, platform::ShareMode::ReadWrite)) {
        return std::nullopt;
    }
    std::string head(kMaxServerChoiceBytes, '\0');
    const std::int64_t n = file.Read(head.data(), head.size());
    if (n < 0) {
        return std::nullopt;
    }
    // Cuts off the unused zero bytes; left in, they would follow a number in a file without a line
    // end and make it unparsable.
    head.resize(static_cast<std::size_t>(n));
    const std::vector<std::string> lines = update::SplitLines(head);
    return lines.empty() ? std::string() : lines.front();
}

}  // namespace

std::optional<int> ParseStoredPosition(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    line.remove_prefix(i);
    // std::from_chars accepts a minus but no plus, so the plus is removed here. The extra test
    // keeps "+-5" from then passing as -5.
    if (!line.empty() && line.front() == '+') {
        line.remove_prefix(1);
        if (!line.empty() && line.front() == '-') {
            return std::nullopt;
        }
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    // The whole rest of the line has to be the number: "  +3" gives 3, while "3 " and "3x" give
    // nothing.
    if (error != std::errc() || end != line.data() + line.size() ||
        value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

void ServerDialogModel::Load(const std::string& appDir, char langCode) {
    m_appDir = appDir;
    m_serversLoaded = false;
    m_lines.clear();
    m_entries.clear();
    m_selected = kNoSelection;
    m_title = text::LocalText{{}, text::kEnglish};

    const std::string listPath = appDir + std::string(kServerListName);
    // A file that cannot be opened gives -1, which passes the size test and leaves the verdict to
    // LoadListWithRetries.
    const std::int64_t size = FileSize(platform::NativePath(listPath));
    if (size > static_cast<std::int64_t>(kMaxServerListBytes)) {
        return;
    }
    if (!update::LoadListWithRetries(m_lines, listPath)) {
        m_lines.clear();
        return;
    }
    m_serversLoaded = true;

    // Every line but the last, whatever the last holds.
    for (std::size_t i = 0; i + 1 < m_lines.size(); ++i) {
        m_entries.push_back(text::LocalText{update::GetField(1, m_lines[i]), text::kTraditional});
    }
    m_entries.push_back(text::GetText(text::MessageId::OtherServer, langCode));

    // Select checks against the entry count, so the entries must be complete by now. This default
    // stands when the choice file exists but yields no number.
    Select(0);
    const std::string choicePath = platform::NativePath(appDir + std::string(kServerChoiceName));
    if (platform::FileExists(choicePath)) {
        if (const std::optional<std::string> line = ReadFirstLine(choicePath)) {
            if (const std::optional<int> position = ParseStoredPosition(*line)) {
                // A number that names no entry, such as 9 among 5 entries, replaces the default
                // with no selection.
                Select(*position);
            }
        }
    } else {
        Select(1);  // without a remembered choice the second entry, not the first
    }
    m_title = text::GetText(text::MessageId::ServerDialogTitle, langCode);
}

void ServerDialogModel::Select(int position) {
    m_selected = position >= 0 && position < EntryCount() ? position : kNoSelection;
}

// The pointer refers into m_lines and is invalid once Load runs again.
const std::string* ServerDialogModel::SelectedLine() const {
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= m_lines.size()) {
        return nullptr;
    }
    return &m_lines[static_cast<std::size_t>(m_selected)];
}

// Without a selection the file holds -1, which Load reads back as no selection.
bool ServerDialogModel::Confirm() {
    const std::string bytes = std::to_string(m_selected) + "\r\n";
    return update::OverwriteFile(m_appDir + std::string(kServerChoiceName), bytes);
}

}  // namespace orvane::ui
