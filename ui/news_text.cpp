/*
 * Reduces an HTML page to lines of text and link spans, and settles which code page a page
 * declares and what a clicked link may open. NewsTextFromHtml walks the bytes once, sending text
 * and decoded references to a Builder and turning tags into line breaks, block boundaries or link
 * changes. The Builder collapses blanks as text arrives, and its Finish thins out the empty lines.
 * DeclaredCodePage and NewsLinkAddress stand apart from that walk and share no state with it.
 */
#include "ui/news_text.h"

#include <cctype>
#include <cstdint>

#include "platform/utf8.h"

namespace orvane::ui {
namespace {

// Changes ASCII letters only, whatever the locale, and one byte stays one byte. Offsets found in a
// lowered copy therefore hold in the original text too.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsBlockTag(const std::string& name) {
    static const char* const kBlocks[] = {"p",   "div",        "li",     "tr", "table", "ul", "ol",
                                          "h1",  "h2",         "h3",     "h4", "h5",    "h6", "hr",
                                          "pre", "blockquote", "center", "dl", "dt",    "dd"};
    for (const char* b : kBlocks) {
        if (name == b)
            return true;
    }
    return false;
}

// The value of attribute `name` inside a tag's text (after its name), or empty.
std::string Attribute(std::string_view tag, std::string_view name) {
    // The search runs on the lowered copy, but the value is cut from `tag`, so an address keeps
    // its case. `name` must be given in lower case.
    const std::string lower = LowerCopy(tag);
    std::size_t pos = 0;
    while ((pos = lower.find(name, pos)) != std::string::npos) {
        const bool startsWord = pos == 0 || IsBlank(lower[pos - 1]);
        std::size_t p = pos + name.size();
        while (p < lower.size() && IsBlank(lower[p]))
            ++p;
        // A hit counts only as a whole word followed by '='. In data-href="x" the "href" comes
        // after '-', not a blank, so the search moves on.
        if (!startsWord || p >= lower.size() || lower[p] != '=') {
            pos += name.size();
            continue;
        }
        ++p;
        while (p < lower.size() && IsBlank(lower[p]))
            ++p;
        if (p >= tag.size())
            return {};
        if (tag[p] == '"' || tag[p] == '\'') {
            const char quote = tag[p];
            const std::size_t end = tag.find(quote, p + 1);
            // With no closing quote, the rest of the tag is the value.
            return std::string(tag.substr(
                p + 1, end == std::string_view::npos ? std::string_view::npos : end - p - 1));
        }
        std::size_t end = p;
        while (end < tag.size() && !IsBlank(tag[end]) && tag[end] != '>')
            ++end;
        return std::string(tag.substr(p, end - p));
    }
    return {};
}

// Decodes the character reference at `html[pos]` ('&'); appends it and returns the position
// after it, or appends '&' alone when it is none that is known. References to characters
// beyond ASCII are decoded only in a UTF-8 page (`utf8`): in the legacy code pages most have
// no bytes, so they stay as written.
std::size_t Reference(std::string_view html, std::size_t pos, bool utf8, std::string& out) {
    static const struct {
        const char* name;
        std::uint32_t cp;
    } kNamed[] = {{"amp", '&'},      {"lt", '<'},       {"gt", '>'},     {"quot", '"'},
                  {"apos", '\''},    {"nbsp", ' '},     {"copy", 0xA9},  {"reg", 0xAE},
                  {"middot", 0xB7},  {"laquo", 0xAB},   {"raquo", 0xBB}, {"hellip", 0x2026},
                  {"ndash", 0x2013}, {"mdash", 0x2014}, {"euro", 0x20AC}};
    const std::size_t semi = html.find(';', pos);
    // The longest form needed, &#x10FFFF;, has its ';' 9 bytes after the '&'. A ';' further off
    // belongs to ordinary text, so the '&' stands for itself.
    if (semi == std::string_view::npos || semi - pos > 10) {
        out += '&';
        return pos + 1;
    }
    const std::string_view name = html.substr(pos + 1, semi - pos - 1);
    const auto emit = [&](std::uint32_t cp) {
        // Code points that are neither printable ASCII nor allowed by the next branch are copied
        // as written: control codes, surrogates, and in a legacy page everything beyond ASCII. So
        // &#169; becomes the two bytes C2 A9 in a UTF-8 page and stays "&#169;" in a Big5 one.
        if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (utf8 && cp >= 0xA0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
            platform::AppendUtf8(out, static_cast<char32_t>(cp));
        } else {
            out.append(html.substr(pos, semi + 1 - pos));
        }
        return semi + 1;
    };
    if (!name.empty() && name[0] == '#') {
        std::uint32_t value = 0;
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        // At least one digit is needed, so "&#;" and "&#x;" are copied as written.
        bool ok = name.size() > (hex ? 2u : 1u);
        for (std::size_t i = hex ? 2 : 1; ok && i < name.size(); ++i) {
            const char c = name[i];
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f')
                d = Lower(c) - 'a' + 10;
            // Testing the value before it is multiplied keeps it within 32 bits: at most 0x10FFFF
            // * 16 + 15. A result just past the Unicode range can still come out of the loop, and
            // emit then copies the reference as written.
            ok = d >= 0 && value <= 0x10FFFF;
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d < 0 ? 0 : d);
        }
        if (!ok) {
            out.append(html.substr(pos, semi + 1 - pos));
            return semi + 1;
        }
        return emit(value);
    }
    for (const auto& n : kNamed) {
        if (name == n.name)
            return emit(n.cp);
    }
    // For an unknown name only the '&' is consumed; the caller reads the rest as normal text.
    out += '&';
    return pos + 1;
}

// Collects the page line by line. The last entry of m_lines is the current line, and m_href is the
// link that new text belongs to, empty outside links.
class Builder {
public:
    // A blank is only remembered, and is written when a visible character follows on a line that
    // already has text. Runs thus shrink to one blank, and those at either end of a line vanish.
    // The flag outlives the call, so a blank before a tag still separates the words around it.
    void Text(std::string_view text) {
        for (char c : text) {
            if (IsBlank(c)) {
                m_pendingBlank = true;
                continue;
            }
            if (m_pendingBlank && !CurrentLineEmpty())
                AppendBlank();
            m_pendingBlank = false;
            Append(std::string_view(&c, 1));
        }
    }
    void LineBreak() {
        m_pendingBlank = false;
        m_lines.emplace_back();
    }
    // Opens a line only when the current one has text, so adjoining tags such as </div><div> make
    // one break, not two.
    void BlockBoundary() {
        m_pendingBlank = false;
        if (!CurrentLineEmpty())
            m_lines.emplace_back();
    }
    void SetLink(std::string href) { m_href = std::move(href); }

    // Starting with lastEmpty true drops empty lines at the top; later runs shrink to one, and the
    // loop below removes one left at the end. The lines are moved out, so call it once.
    std::vector<NewsLine> Finish() {
        std::vector<NewsLine> out;
        bool lastEmpty = true;
        for (NewsLine& line : m_lines) {
            const bool empty = line.spans.empty();
            if (empty && lastEmpty)
                continue;
            out.push_back(std::move(line));
            lastEmpty = empty;
        }
        while (!out.empty() && out.back().spans.empty())
            out.pop_back();
        return out;
    }

private:
    // A blank between two words joins a link only when both sides are in it.
    void AppendBlank() {
        auto& spans = m_lines.back().spans;
        // Needs a line with at least one span, which Text has checked. For <a href="x">one</a>
        // two, the last span is the link and m_href is already empty, so the blank opens a plain
        // span that "two" then joins.
        if (spans.back().href == m_href || spans.back().href.empty())
            spans.back().text += ' ';
        else
            spans.push_back(NewsSpan{" ", {}});
    }
    bool CurrentLineEmpty() const { return m_lines.empty() || m_lines.back().spans.empty(); }
    void Append(std::string_view s) {
        if (m_lines.empty())
            m_lines.emplace_back();
        auto& spans = m_lines.back().spans;
        if (spans.empty() || spans.back().href != m_href)
            spans.push_back(NewsSpan{{}, m_href});
        spans.back().text.append(s);
    }

    std::vector<NewsLine> m_lines;
    std::string m_href;
    bool m_pendingBlank = false;
};

}  // namespace

std::vector<NewsLine> NewsTextFromHtml(std::string_view html, bool utf8) {
    // Only the first 16 MiB of a longer page are read.
    if (html.size() > kMaxNewsPageBytes)
        html = html.substr(0, kMaxNewsPageBytes);
    const std::string lowerHtml = LowerCopy(html);
    Builder b;
    std::size_t pos = 0;
    std::string text;
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '&') {
            // Reference appends to its output, so the previous result must go first.
            text.clear();
            pos = Reference(html, pos, utf8, text);
            b.Text(text);
            continue;
        }
        if (c != '<') {
            const std::size_t next = html.find_first_of("<&", pos);
            const std::size_t end = next == std::string_view::npos ? html.size() : next;
            b.Text(html.substr(pos, end - pos));
            pos = end;
            continue;
        }
        if (html.substr(pos, 4) == "<!--") {
            const std::size_t end = html.find("-->", pos + 4);
            // A comment that is never closed swallows the rest of the page.
            pos = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        const std::size_t close = html.find('>', pos);
        if (close == std::string_view::npos)
            break;
        std::string_view tag = html.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        const bool endTag = !tag.empty() && tag[0] == '/';
        if (endTag)
            tag.remove_prefix(1);
        std::size_t nameEnd = 0;
        // Stopping at '/' makes <br/> read as "br".
        while (nameEnd < tag.size() && !IsBlank(tag[nameEnd]) && tag[nameEnd] != '/')
            ++nameEnd;
        const std::string name = LowerCopy(tag.substr(0, nameEnd));
        if (!endTag && (name == "script" || name == "style" || name == "head" || name == "title")) {
            // Skip to the matching end tag.
            const std::size_t end = lowerHtml.find("</" + name, pos);
            if (end == std::string::npos)
                break;
            const std::size_t after = html.find('>', end);
            pos = after == std::string_view::npos ? html.size() : after + 1;
            continue;
        }
        if (name == "br") {
            b.LineBreak();
        } else if (IsBlockTag(name)) {
            b.BlockBoundary();
            if (name == "p" || name[0] == 'h')
                b.LineBreak();
        } else if (name == "a") {
            // An anchor without href sets an empty link, so its text stays plain.
            b.SetLink(endTag ? std::string() : Attribute(tag.substr(nameEnd), "href"));
        } else if (name == "td" || name == "th") {
            if (!endTag)
                b.Text(" ");
        }
    }
    return b.Finish();
}

int DeclaredCodePage(std::string_view html) {
    // Looks at the first 4096 bytes only.
    const std::string lower = LowerCopy(html.substr(0, 4096));
    std::size_t pos = lower.find("charset");
    // The first known name wins. In content="text/html; charset=gb2312" the '=' is skipped and the
    // name ends at the quote, giving 936. After an unknown name the search goes on behind it.
    while (pos != std::string::npos) {
        std::size_t p = pos + 7;
        while (p < lower.size() &&
               (IsBlank(lower[p]) || lower[p] == '=' || lower[p] == '"' || lower[p] == '\''))
            ++p;
        std::size_t end = p;
        while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) ||
                                      lower[end] == '-' || lower[end] == '_'))
            ++end;
        const std::string name = lower.substr(p, end - p);
        if (name == "big5" || name == "big5-hkscs" || name == "cp950")
            return 950;
        if (name == "gb2312" || name == "gbk" || name == "gb18030" || name == "cp936")
            return 936;
        if (name == "utf-8" || name == "utf8")
            return 65001;
        if (name == "iso-8859-1" || name == "windows-1252" || name == "us-ascii")
            return 1252;
        pos = lower.find("charset", end);
    }
    return 0;
}

std::string NewsLinkAddress(const std::string& href, const std::string& appDir) {
    std::string lower;
    for (char ch : href)
        lower += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        // rfind with position 0 tests the start of the string only.
        if (lower.rfind(scheme, 0) == 0)
            return href;
    }
    const std::size_t colon = href.find(':');
    const std::size_t slash = href.find_first_of("/\\?#");
    if (href.empty() || href[0] == '#' ||
        (colon != std::string::npos && (slash == std::string::npos || colon < slash)))
        return {};
    // A relative address stays inside the game directory.
    if (href.find("..") != std::string::npos)
        return {};
    // No separator is added, so `appDir` must end with one. Query and fragment are cut off: with
    // "C:\game\", "news/a.htm?x=1" gives "C:\game\news\a.htm".
    std::string path = appDir;
    for (char ch : href.substr(0, href.find_first_of("?#")))
        path += ch == '/' ? '\\' : ch;
    return path;
}

}  // namespace orvane::ui
