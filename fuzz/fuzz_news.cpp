// The news page readers on arbitrary bytes: the text-and-links form the views without an HTML
// engine show, and the declared charset.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/news_text.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::ui;
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const int codePage = DeclaredCodePage(html);
    Check(codePage == 0 || codePage == 950 || codePage == 936 || codePage == 65001 ||
          codePage == 1252);
    for (const NewsLine& line : NewsTextFromHtml(html)) {
        for (const NewsSpan& span : line.spans) {
            // Text comes from the page and nowhere else.
            Check(span.text.size() <= html.size() * 4 + 16);
        }
    }
    return 0;
}
