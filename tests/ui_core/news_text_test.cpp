/*
 * Checks how a news page's HTML becomes lines of text and link spans, which code page a page
 * declares, and which link targets may be opened. Render flattens the parsed lines to plain
 * strings, so that a table row can state its whole expected result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/news_text.h"

namespace orvane::ui {
namespace {

// The lines as text, a link written as [text](href).
std::vector<std::string> Render(const std::vector<NewsLine>& lines) {
    std::vector<std::string> out;
    for (const NewsLine& line : lines) {
        std::string s;
        for (const NewsSpan& span : line.spans)
            s += span.href.empty() ? span.text : "[" + span.text + "](" + span.href + ")";
        out.push_back(s);
    }
    return out;
}

TEST(NewsText, TextLinesAndLinks) {
    // A br ends a line, while a closed paragraph also leaves a blank one before the next block:
    // One, Two, an empty line, Three. In the legacy row the second byte of B3 5C is a backslash in
    // ASCII and has to come through untouched.
    const struct {
        const char* name;
        const char* html;
        std::vector<std::string> lines;
    } cases[] = {
        {"plain", "  Hello \n  world  ", {"Hello world"}},
        {"line breaks and blocks",
         "<p>One<br>Two</p><div>Three</div>",
         {"One", "Two", "", "Three"}},
        {"link",
         "See <a href=\"http://x/y?a=1&amp;b=2\">the <b>news</b></a> now",
         {"See [the news](http://x/y?a=1&amp;b=2) now"}},
        {"unquoted and single-quoted hrefs",
         "<A HREF=http://a>a</A> <a title=x href='http://b'>b</a>",
         {"[a](http://a) [b](http://b)"}},
        {"head, script, style and comments left out",
         "<html><head><title>T</title><style>p{}</style></head><body><script>var a='<p>';"
         "</script><!-- <p>no</p> -->Body</body></html>",
         {"Body"}},
        {"references",
         "a&lt;b&gt;c &amp; &quot;d&quot;&nbsp;&#65;&#x42; &#20013; &bogus; &",
         {"a<b>c & \"d\" AB &#20013; &bogus; &"}},
        {"legacy bytes kept", "\xa4\xa4\xa4\xe5<br>\xb3\x5c", {"\xa4\xa4\xa4\xe5", "\xb3\x5c"}},
        {"unterminated tag", "Text <a href=", {"Text"}},
        {"unterminated script", "Text<script>never ends", {"Text"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Render(NewsTextFromHtml(c.html)), c.lines);
    }
}

TEST(NewsText, ReferencesBeyondAsciiOnlyInUtf8Pages) {
    const char* page = "a&middot;b &#20013; &#x1F600; &copy; &#xD800; &#99999999;";
    // In a UTF-8 page &#20013; becomes the three bytes E4 B8 AD. A surrogate such as D800 and a
    // number past the Unicode range have no valid encoding and stay as written. The expected
    // literal is split after \xb7 because the hex escape would otherwise swallow the b.
    EXPECT_EQ(
        Render(NewsTextFromHtml(page, true)),
        std::vector<std::string>{"a\xc2\xb7"
                                 "b \xe4\xb8\xad \xf0\x9f\x98\x80 \xc2\xa9 &#xD800; &#99999999;"});
    // Without the flag the references stay as ASCII, since UTF-8 bytes would be misread among
    // those of a legacy code page.
    EXPECT_EQ(
        Render(NewsTextFromHtml(page, false)),
        std::vector<std::string>{"a&middot;b &#20013; &#x1F600; &copy; &#xD800; &#99999999;"});
}

TEST(NewsText, DeclaredCodePages) {
    EXPECT_EQ(
        DeclaredCodePage("<meta http-equiv=Content-Type content=\"text/html; charset=big5\">"),
        950);
    EXPECT_EQ(DeclaredCodePage("<META CHARSET=\"GB2312\">"), 936);
    EXPECT_EQ(DeclaredCodePage("<meta charset='utf-8'>"), 65001);
    // Zero covers both an unrecognised character set and a page that declares none.
    EXPECT_EQ(DeclaredCodePage("<meta charset=\"koi8-r\">"), 0);
    EXPECT_EQ(DeclaredCodePage("no declaration"), 0);
}

TEST(NewsText, ManyUnclosedScriptsStayLinear) {
    // A hostile page: every script tag would otherwise search the rest of the page anew.
    std::string page;
    for (int i = 0; i < 20000; ++i)
        page += "<script>x</script>";
    page += "end";
    EXPECT_EQ(Render(NewsTextFromHtml(page)), std::vector<std::string>{"end"});
}

}  // namespace
}  // namespace orvane::ui

namespace orvane::ui {
namespace {

TEST(NewsText, LinkAddressesThatMayBeOpened) {
    // An empty address means the link is not opened. Schemes are matched without regard to case,
    // and a relative link is joined to the base folder: notes/today.htm#top loses its fragment and
    // gets backslashes. Paths with a drive letter or leading dots are refused because they could
    // lead out of that folder.
    const struct {
        const char* href;
        const char* address;
    } cases[] = {
        {"http://news/a?b=1", "http://news/a?b=1"},
        {"HTTPS://news/", "HTTPS://news/"},
        {"mailto:gm@example.com", "mailto:gm@example.com"},
        {"notes/today.htm#top", "C:\\Game\\notes\\today.htm"},
        {"file:///C:/Windows/system32/calc.exe", ""},
        {"javascript:alert(1)", ""},
        {"ms-settings:privacy", ""},
        {"C:\\evil.exe", ""},
        {"../../Windows/notepad.exe", ""},
        {"#top", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewsLinkAddress(c.href, "C:\\Game\\"), c.address) << c.href;
}

}  // namespace
}  // namespace orvane::ui
