#include "app/server_order.h"

#include <charconv>
#include <cstdlib>

#include "update/list_line.h"

namespace orvane::app {

namespace {

// A decimal integer with an optional sign that fits in 32 bits, as the conversion of the
// port and time-out fields requires.
std::optional<int> ParseInt32(std::string_view field) {
    if (field.empty()) {
        return std::nullopt;
    }
    std::size_t start = 0;
    if (field[0] == '+' || field[0] == '-') {
        start = 1;
    }
    if (start == field.size()) {
        return std::nullopt;
    }
    for (std::size_t i = start; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') {
            return std::nullopt;
        }
    }
    int value = 0;
    // from_chars takes a leading minus but no plus.
    const char* first = field.data() + (field[0] == '+' ? 1 : 0);
    const char* last = field.data() + field.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<thostinfo> ParseServerLine(std::string_view line) {
    const std::optional<int> port = ParseInt32(update::GetField(3, line));
    const std::optional<int> timeOut = ParseInt32(update::GetField(4, line));
    if (!port || !timeOut) {
        return std::nullopt;
    }
    thostinfo info;
    info.host = std::string(update::GetField(2, line));
    info.port = *port;
    info.timeOut = *timeOut;
    info.userId = std::string(update::GetField(5, line));
    return info;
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
    if (chosen && *chosen >= 0 && static_cast<std::size_t>(*chosen) < pool.size()) {
        order.push_back(pool[static_cast<std::size_t>(*chosen)]);
        pool.erase(pool.begin() + *chosen);
    }
    while (!pool.empty()) {
        const int m = static_cast<int>(pool.size());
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
        if (!ParseServerLine(order[i])) {
            return text::FormatText(text::MessageId::ServerLineDamaged, langCode, {order[i]});
        }
        ++servers;
    }
    if (servers == 0) {
        return text::FormatText(text::MessageId::ServerListEmpty, langCode);
    }
    return std::nullopt;
}

}  // namespace orvane::app
