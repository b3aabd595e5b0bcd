#include "app/server_order.h"

#include <cstdlib>

#include "platform/error.h"
#include "update/list_line.h"

namespace orvane::app {

std::optional<thostinfo> ParseServerLine(std::string_view line) {
    try {
        return net::MakeHostInfo(update::FieldView(2, line), update::FieldView(3, line),
                                 update::FieldView(4, line), update::FieldView(5, line), {});
    } catch (const Error&) {
        // The port or the time-out is no decimal 32-bit integer.
        return std::nullopt;
    }
}

int RandomPickFromRand(int upperInclusive) {
    if (upperInclusive <= 0) {
        return 0;
    }
    return std::rand() % (upperInclusive + 1);
}

std::vector<std::string> BuildServerOrder(const std::vector<std::string>& lines,
                                          std::optional<int> chosen, const RandomPick& pick) {
    std::vector<std::string> pool = lines;
    std::vector<std::string> order;
    order.reserve(lines.size());
    // An index outside the list counts as no choice. Erasing by position keeps a duplicate of the
    // chosen line in the pool.
    if (chosen && *chosen >= 0 && static_cast<std::size_t>(*chosen) < pool.size()) {
        order.push_back(pool[static_cast<std::size_t>(*chosen)]);
        pool.erase(pool.begin() + *chosen);
    }
    while (!pool.empty()) {
        const int m = static_cast<int>(pool.size());
        // With three lines left, pick(1) gives 0 or 1, so index 2 stays; with two left, pick(0)
        // allows only index 0.
        int d = m > 1 ? pick(m - 2) : 0;
        if (d < 0 || d > m - 2) {
            d = 0;  // a pick outside its range never reaches the pool's last line
        }
        order.push_back(pool[static_cast<std::size_t>(d)]);
        pool.erase(pool.begin() + d);
    }
    return order;
}

std::optional<text::LocalText> ServerOrderProblem(const std::vector<std::string>& order,
                                                  char langCode) {
    std::size_t servers = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == kEndLine) {
            break;
        }
        // A damaged line is judged when the check reaches it, so the others are still tried.
        ++servers;
    }
    if (servers == 0) {
        return text::FormatText(text::MessageId::ServerListEmpty, langCode);
    }
    return std::nullopt;
}

}  // namespace orvane::app
