#pragma once

// What the server selection dialog TForm2 holds, without its window: the server list isp0.dat,
// the entries shown, the selection and the remembered choice isp1.dat. The Qt dialog shows
// this model; the connection check reads it when the dialog has closed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text/messages.h"

namespace orvane::ui {

// File names relative to AppDir.
inline constexpr std::string_view kServerListName = "isp0.dat";
inline constexpr std::string_view kServerChoiceName = "isp1.dat";

// A server list holds a handful of lines; a bigger file is no server list and is treated as
// unreadable, so that no file can flood the list or the memory.
inline constexpr std::size_t kMaxServerListBytes = 1 << 20;
// Only the first line of isp1.dat counts; this much of the file is read to find it.
inline constexpr std::size_t kMaxServerChoiceBytes = 4096;

// The selected position when no entry is selected.
inline constexpr int kNoSelection = -1;

// The position isp1.dat's first line names: a decimal integer with an optional sign and
// leading blanks. Nothing when the line is empty, holds anything else or does not fit.
std::optional<int> ParseStoredPosition(std::string_view line);

class ServerDialogModel {
public:
    // The dialog's set-up once its pictures are in place: reads isp0.dat with
    // LoadListWithRetries, lists the display name (field 1) of every line but the last and
    // then the any-server entry in `langCode`, and preselects what isp1.dat remembers
    // (position 1 when it does not exist, 0 when it holds no number). When isp0.dat cannot
    // be read the set-up stops: no entries, no title, ServersLoaded() false.
    void Load(const std::string& appDir, char langCode);

    // True when isp0.dat was read.
    bool ServersLoaded() const { return m_serversLoaded; }

    // The visible list (ListBox1): display names in file order, then the any-server entry.
    // The names are shown as Big5, the list's character set; the last entry carries the
    // encoding of its language.
    const std::vector<text::LocalText>& Entries() const { return m_entries; }
    int EntryCount() const { return static_cast<int>(m_entries.size()); }

    // Every line of isp0.dat as read (ListBox2), the end line included: line p belongs to
    // entry p.
    const std::vector<std::string>& Lines() const { return m_lines; }

    // The selected position, kNoSelection when none.
    int SelectedIndex() const { return m_selected; }
    // Selects a position as the list does: one that names no entry leaves no selection.
    void Select(int position);
    // True when the last entry, which stands for any server, is selected.
    bool AnyServerSelected() const { return m_selected >= 0 && m_selected == EntryCount() - 1; }
    // The line of the selected position, or nullptr without a selection.
    const std::string* SelectedLine() const;

    // The window title, set by the set-up's last step ("Orvane Online Update"); empty before.
    const text::LocalText& Title() const { return m_title; }

    // The confirm button: writes the selected position in decimal (-1 without a selection)
    // and CR LF as the whole of isp1.dat. False when it could not be written, which is not
    // reported: the choice is then simply not remembered.
    bool Confirm();

private:
    std::string m_appDir;
    bool m_serversLoaded = false;
    std::vector<std::string> m_lines;
    std::vector<text::LocalText> m_entries;
    int m_selected = kNoSelection;
    text::LocalText m_title{{}, 'n'};
};

}  // namespace orvane::ui
