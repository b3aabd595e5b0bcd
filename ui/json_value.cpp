/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent, in one forward pass.
 * ParseJson resets the result and hands it to a JsonParser, whose Value looks at one character and
 * picks the reader for that kind; Object and Array call Value again for what they hold. The
 * readers share the position m_pos and the failure reason m_error. A false return passes straight
 * up through the callers, and Parse then joins the reason to the position where reading stopped.
 */
#include "ui/json_value.h"

#include <charconv>
#include <cstdint>

#include "platform/utf8.h"

namespace orvane::ui {

namespace {
// Limits the recursion of Value, and with it the stack that a deeply nested text can use. The
// outermost value has depth 0, so a value at depth 64 is still read and one at 65 is refused.
constexpr int kMaxDepth = 64;
}  // namespace

// Scans in written order. Object appends members without looking for repeats, so with a duplicate
// name the first one wins. The pointer leads into this node's own member list and is valid only
// while that list is unchanged.
const JsonValue* JsonValue::Find(std::string_view key) const {
    for (const auto& [name, value] : m_members) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

// A reader starts with m_pos on the first character of its construct and, on success, leaves it
// just past the last one. The parser holds only a view, so the text must outlive it.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : m_text(text) {}

    bool Parse(JsonValue& out, std::string& error) {
        SkipBlanks();
        if (!Value(out, 0)) {
            error = m_error + " at offset " + std::to_string(m_pos);
            return false;
        }
        SkipBlanks();
        if (m_pos != m_text.size()) {
            error = "garbage at the end of the document at offset " + std::to_string(m_pos);
            return false;
        }
        return true;
    }

private:
    // Keeps the first reason, so the innermost failure is the one reported: a bad hex digit in a
    // low surrogate stays "illegal escape sequence" although String then calls Fail with "lone
    // surrogate". Returns false so that callers can return its result directly.
    bool Fail(const char* why) {
        if (m_error.empty())
            m_error = why;
        return false;
    }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The '\0' at the end matches none of the characters the readers test for, so they need no end
    // check of their own before looking.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    void SkipBlanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++m_pos;
    }
    // Compares without moving on a mismatch, so the error offset is the start of the word. What
    // follows the word is left to the caller: "truex" passes here and then fails on the 'x'.
    bool Literal(std::string_view word) {
        if (m_text.substr(m_pos, word.size()) != word)
            return Fail("illegal value");
        m_pos += word.size();
        return true;
    }

    // Expects `out` freshly constructed, because the readers append to its string, items and
    // members. At the end of the text Peek gives '\0', which falls to Number and fails as "illegal
    // value".
    bool Value(JsonValue& out, int depth) {
        if (depth > kMaxDepth)
            return Fail("too deeply nested");
        switch (Peek()) {
            case '{':
                return Object(out, depth);
            case '[':
                return Array(out, depth);
            case '"':
                out.m_kind = JsonValue::Kind::String;
                return String(out.m_string);
            case 't':
                out.m_kind = JsonValue::Kind::Bool;
                out.m_bool = true;
                return Literal("true");
            case 'f':
                out.m_kind = JsonValue::Kind::Bool;
                out.m_bool = false;
                return Literal("false");
            case 'n':
                out.m_kind = JsonValue::Kind::Null;
                return Literal("null");
            default:
                return Number(out);
        }
    }

    bool Object(JsonValue& out, int depth) {
        out.m_kind = JsonValue::Kind::Object;
        ++m_pos;
        SkipBlanks();
        if (Peek() == '}') {
            ++m_pos;
            return true;
        }
        // After a comma the loop comes back here and demands another name, so a trailing comma as
        // in {"a":1,} fails with "missing member name".
        for (;;) {
            SkipBlanks();
            if (Peek() != '"')
                return Fail("missing member name");
            std::string key;
            if (!String(key))
                return false;
            SkipBlanks();
            if (Peek() != ':')
                return Fail("missing name separator");
            ++m_pos;
            SkipBlanks();
            JsonValue member;
            if (!Value(member, depth + 1))
                return false;
            out.m_members.emplace_back(std::move(key), std::move(member));
            SkipBlanks();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == '}') {
                ++m_pos;
                return true;
            }
            return Fail("unterminated object");
        }
    }

    bool Array(JsonValue& out, int depth) {
        out.m_kind = JsonValue::Kind::Array;
        ++m_pos;
        SkipBlanks();
        if (Peek() == ']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            SkipBlanks();
            JsonValue item;
            if (!Value(item, depth + 1))
                return false;
            out.m_items.push_back(std::move(item));
            SkipBlanks();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == ']') {
                ++m_pos;
                return true;
            }
            return Fail("unterminated array");
        }
    }

    // The subtraction cannot wrap, since m_pos never passes the end of the text.
    bool Hex4(std::uint32_t& out) {
        if (m_text.size() - m_pos < 4)
            return Fail("illegal escape sequence");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return Fail("illegal escape sequence");
        }
        return true;
    }

    bool String(std::string& out) {
        ++m_pos;  // the opening quote
        for (;;) {
            if (AtEnd())
                return Fail("unterminated string");
            const char c = m_text[m_pos++];
            if (c == '"')
                return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (AtEnd())
                return Fail("unterminated string");
            const char e = m_text[m_pos++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!Hex4(cp))
                        return false;
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        std::uint32_t low = 0;
                        if (m_text.substr(m_pos, 2) != "\\u")
                            return Fail("lone surrogate");
                        m_pos += 2;
                        if (!Hex4(low) || low < 0xDC00 || low >= 0xE000)
                            return Fail("lone surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return Fail("lone surrogate");
                    }
                    platform::AppendUtf8(out, static_cast<char32_t>(cp));
                    break;
                }
                default:
                    return Fail("illegal escape sequence");
            }
        }
    }

    bool Number(JsonValue& out) {
        const std::size_t start = m_pos;
        if (Peek() == '-')
            ++m_pos;
        // A digit must come first, which also keeps out words such as "-inf" that from_chars would
        // accept.
        if (!(Peek() >= '0' && Peek() <= '9'))
            return Fail("illegal value");
        while (!AtEnd() && ((Peek() >= '0' && Peek() <= '9') || Peek() == '.' || Peek() == 'e' ||
                            Peek() == 'E' || Peek() == '+' || Peek() == '-'))
            ++m_pos;
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_pos;
        double value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        // The scan above takes a loose run of number characters; from_chars decides. "1-2" is
        // collected whole but converted only up to the '-', so it fails, as does "1e999", which is
        // out of range for a double.
        if (ec != std::errc{} || end != last)
            return Fail("illegal number");
        out.m_kind = JsonValue::Kind::Number;
        out.m_number = value;
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_error;
};

bool ParseJson(std::string_view text, JsonValue& out, std::string& error) {
    // Clears what an earlier parse left, since the readers append. After a failure `out` may hold
    // part of a tree, so use it only when the result is true.
    out = JsonValue{};
    JsonParser parser(text);
    return parser.Parse(out, error);
}

}  // namespace orvane::ui
