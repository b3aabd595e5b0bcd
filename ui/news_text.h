#pragma once

// The news page as plain text with its links, for a news view that has no HTML engine: the
// text of the page in lines, each a run of spans, a span that is a link carrying its address.
// Bytes stay in the page's encoding; the view decodes them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::ui {

// A page larger than this is not shown (the same bound as the HTML view's).
inline constexpr std::size_t kMaxNewsPageBytes = 16 * 1024 * 1024;

struct NewsSpan {
    std::string text;
    std::string href;  // empty for plain text
    bool operator==(const NewsSpan&) const = default;
};

struct NewsLine {
    std::vector<NewsSpan> spans;
    bool operator==(const NewsLine&) const = default;
};

// The text of `html`: tags dropped (the content of script, style and head left out), blanks
// collapsed, a new line for <br> and at block boundaries (p, div, li, tr, headings, ...), the
// common character references decoded (those beyond ASCII only when `utf8`: the page is in
// UTF-8), links kept as spans with their href. Empty lines are dropped except one between
// blocks.
std::vector<NewsLine> NewsTextFromHtml(std::string_view html, bool utf8 = false);

// The code page a page declares in a <meta> charset: 950 for big5, 936 for gb2312 / gbk /
// gb18030, 65001 for utf-8, 1252 for iso-8859-1 / windows-1252 / us-ascii; 0 when it declares
// none of those.
int DeclaredCodePage(std::string_view html);

// What a click on a link of the news page opens: http, https and mailto addresses as they
// stand, a relative address as the file beside the page in `appDir` (none that climbs out of
// it with ".."); nothing ("") for any
// other scheme (file:, javascript:, a program's own protocol), which a downloaded page must
// not be able to start.
std::string NewsLinkAddress(const std::string& href, const std::string& appDir);

}  // namespace orvane::ui
