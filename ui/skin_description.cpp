/*
 * Turns a stored JSON window description into a FormDescription, checking it on the way, and keeps
 * the parsed result for later calls. StoredForm fetches the text of a resource and passes it to
 * ParseFormDescription, which reads the window's own fields first and then walks its controls.
 * Both steps read through Fields, which leaves defaults alone for absent keys and holds the first
 * type error until the caller asks for it. Parsing reports failure by return value and message,
 * while StoredForm turns the same failure into an exception.
 */
#include "ui/skin_description.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "platform/error.h"
#include "ui/json_value.h"
#include "ui/stored_resources.h"

namespace orvane::ui {
namespace {

// rgb packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Names must be lower case,
// since ParseColour lowers its input before comparing.
struct NamedColour {
    const char* name;
    std::uint32_t rgb;
};
// The basic colour names of HTML and a few common additions.
constexpr NamedColour kColourNames[] = {
    {"black", 0x000000},   {"white", 0xffffff},   {"red", 0xff0000},    {"lime", 0x00ff00},
    {"blue", 0x0000ff},    {"yellow", 0xffff00},  {"aqua", 0x00ffff},   {"cyan", 0x00ffff},
    {"fuchsia", 0xff00ff}, {"magenta", 0xff00ff}, {"silver", 0xc0c0c0}, {"gray", 0x808080},
    {"grey", 0x808080},    {"maroon", 0x800000},  {"olive", 0x808000},  {"green", 0x008000},
    {"purple", 0x800080},  {"teal", 0x008080},    {"navy", 0x000080},   {"orange", 0xffa500},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads the fields of one JSON object, remembering the first type error.
class Fields {
public:
    // Keeps a reference to the object, not a copy, so the JSON value must outlive the reader.
    Fields(const JsonValue& object, std::string where)
        : m_object(object), m_where(std::move(where)) {}

    // An absent key is no error and leaves out as it was, so the caller's initial value serves as
    // the default. The other readers follow the same rule.
    void Text(const char* key, std::string& out) {
        const JsonValue* v = m_object.Find(key);
        if (!v)
            return;
        if (!v->IsString())
            return Fail(key, "a text");
        out = v->AsString();
    }
    // Goes through the optional overload, so the type and range checks exist once and out changes
    // only when a valid number was read.
    void Int(const char* key, int& out) {
        std::optional<int> value;
        Int(key, value);
        if (value)
            out = *value;
    }
    void Int(const char* key, std::optional<int>& out) {
        const JsonValue* v = m_object.Find(key);
        if (!v)
            return;
        const double d = v->IsNumber() ? v->AsNumber() : 0.5;
        // The range is tested before the cast, because converting a double outside int's range is
        // undefined. 12.0 passes as 12, while 12.5 and 3000000000 are refused.
        if (!v->IsNumber() || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return Fail(key, "a whole number");
        out = static_cast<int>(d);
    }
    void Bool(const char* key, bool& out) {
        const JsonValue* v = m_object.Find(key);
        if (!v)
            return;
        if (!v->IsBool())
            return Fail(key, "true or false");
        out = v->AsBool();
    }
    void Color(const char* key, Colour& out) {
        std::string name;
        Text(key, name);
        // Empty after an absent key, an empty text or a type error that Text has already recorded;
        // the colour then stays as it was.
        if (name.empty())
            return;
        const std::optional<Colour> colour = ParseColour(name);
        if (!colour)
            return Fail(key, "a colour name");
        out = *colour;
    }
    void Font(const char* key, std::optional<FontDescription>& out) {
        const JsonValue* v = m_object.Find(key);
        if (!v)
            return;
        if (!v->IsObject())
            return Fail(key, "an object");
        // Filled apart from out, so a font that fails a check below leaves out untouched.
        FontDescription font;
        if (const JsonValue* families = v->Find("families")) {
            if (!families->IsArray())
                return Fail(key, "a list of family names");
            for (const JsonValue& family : families->Items()) {
                if (!family.IsString())
                    return Fail(key, "a list of family names");
                font.families.push_back(family.AsString());
            }
        }
        // The nested reader names its own place in errors, as in "TForm2 control font". Its first
        // error has to be carried over by hand, since each reader keeps its own error text.
        Fields inner(*v, m_where + " font");
        inner.Int("pixels", font.pixels);
        inner.Bool("fixedPitch", font.fixedPitch);
        if (!inner.m_error.empty()) {
            if (m_error.empty())
                m_error = inner.m_error;
            return;
        }
        if (font.families.empty() || font.pixels <= 0)
            return Fail(key, "families and a pixel height");
        out = std::move(font);
    }

    const std::string& Error() const { return m_error; }

private:
    // Keeps the first error only. Reading goes on after it, so callers can read a run of fields
    // and check Error once at the end.
    void Fail(const char* key, const char* expected) {
        if (m_error.empty())
            m_error = m_where + ": \"" + key + "\" must be " + expected;
    }

    const JsonValue& m_object;
    std::string m_where;
    std::string m_error;
};

}  // namespace

std::optional<Colour> ParseColour(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        const std::string_view digits = text.substr(1);
        if (digits.size() != 3 && digits.size() != 6)
            return std::nullopt;
        int values[6] = {};
        for (std::size_t i = 0; i < digits.size(); ++i) {
            values[i] = HexDigit(digits[i]);
            if (values[i] < 0)
                return std::nullopt;
        }
        Colour c;
        c.valid = true;
        if (digits.size() == 3) {
            // A short digit stands for itself doubled, and 17 times the digit is the digit times
            // 16 plus the digit: #f80 gives 255, 136 and 0, the same as #ff8800.
            c.red = static_cast<std::uint8_t>(values[0] * 17);
            c.green = static_cast<std::uint8_t>(values[1] * 17);
            c.blue = static_cast<std::uint8_t>(values[2] * 17);
        } else {
            c.red = static_cast<std::uint8_t>(values[0] * 16 + values[1]);
            c.green = static_cast<std::uint8_t>(values[2] * 16 + values[3]);
            c.blue = static_cast<std::uint8_t>(values[4] * 16 + values[5]);
        }
        return c;
    }
    std::string lower;
    for (char ch : text)
        lower += Lower(ch);
    for (const NamedColour& named : kColourNames) {
        if (lower == named.name) {
            Colour c;
            c.valid = true;
            c.red = static_cast<std::uint8_t>(named.rgb >> 16);
            c.green = static_cast<std::uint8_t>(named.rgb >> 8);
            c.blue = static_cast<std::uint8_t>(named.rgb);
            return c;
        }
    }
    return std::nullopt;
}

const ControlDescription& FormDescription::Control(std::string_view controlName) const {
    for (const ControlDescription& c : controls) {
        if (c.name == controlName)
            return c;
    }
    throw Error("window description " + className + " has no control " + std::string(controlName));
}

bool ParseFormDescription(std::string_view json, FormDescription& out, std::string& error) {
    // Clears what an earlier parse left. A failure further on can still leave out partly filled,
    // so its content counts only when the result is true.
    out = FormDescription{};
    JsonValue root;
    std::string parseError;
    if (!ParseJson(json, root, parseError)) {
        error = "window description: " + parseError;
        return false;
    }
    if (!root.IsObject()) {
        error = "window description: not an object";
        return false;
    }
    Fields form(root, "window description");
    form.Text("name", out.name);
    form.Text("class", out.className);
    form.Text("caption", out.caption);
    form.Int("width", out.width);
    form.Int("height", out.height);
    form.Color("color", out.color);
    // Checked before the size test, so a width given as text is reported as a type error and not
    // as a missing width.
    if (!form.Error().empty()) {
        error = form.Error();
        return false;
    }
    if (out.className.empty() || out.width <= 0 || out.height <= 0) {
        error = "window description: needs a class, a width and a height";
        return false;
    }
    const JsonValue* controls = root.Find("controls");
    if (!controls || !controls->IsArray()) {
        error = "window description " + out.className + ": \"controls\" must be a list";
        return false;
    }
    std::set<std::string> names;
    for (const JsonValue& value : controls->Items()) {
        if (!value.IsObject()) {
            error = "window description " + out.className + ": a control is not an object";
            return false;
        }
        ControlDescription c;
        Fields f(value, out.className + " control");
        f.Text("name", c.name);
        f.Text("class", c.className);
        f.Int("left", c.left);
        f.Int("top", c.top);
        f.Int("width", c.width);
        f.Int("height", c.height);
        f.Bool("visible", c.visible);
        f.Bool("transparent", c.transparent);
        f.Bool("autoSize", c.autoSize);
        f.Bool("banner", c.banner);
        f.Bool("readOnly", c.readOnly);
        f.Bool("reloadUpOnRelease", c.reloadUpOnRelease);
        f.Bool("enabled", c.enabled);
        f.Int("interval", c.interval);
        f.Int("itemHeight", c.itemHeight);
        f.Text("picture", c.picture);
        f.Text("skin", c.skin);
        f.Text("up", c.up);
        f.Text("pressed", c.pressed);
        f.Int("skinLeft", c.skinLeft);
        f.Int("skinTop", c.skinTop);
        f.Text("mask2", c.mask2);
        f.Color("color", c.color);
        f.Color("backColor", c.backColor);
        f.Font("font", c.font);
        std::string scrollBars;
        f.Text("scrollBars", scrollBars);
        // Any other text, or none, means no vertical bar and is not an error.
        c.verticalScrollBar = scrollBars == "vertical";
        if (!f.Error().empty()) {
            error = f.Error();
            return false;
        }
        if (c.name.empty() || c.className.empty()) {
            error = "window description " + out.className + ": a control needs a name and a class";
            return false;
        }
        // The set keeps its own copy of the name, so c can be moved into controls afterwards.
        // Unique names also let Control stop at the first match.
        if (!names.insert(c.name).second) {
            error =
                "window description " + out.className + ": control " + c.name + " appears twice";
            return false;
        }
        out.controls.push_back(std::move(c));
    }
    return true;
}

// A returned reference stays valid while the cache lives: the map holds each description by
// pointer, and the only entries erased are those that never received one.
const FormDescription& StoredForm(const char* resourcePath) {
    static std::map<std::string, std::unique_ptr<FormDescription>> cache;
    auto& slot = cache[resourcePath];
    if (!slot) {
        const std::optional<std::string_view> bytes = StoredResource(resourcePath);
        if (!bytes) {
            // The lookup above has already made an empty entry. It is taken out before the throw,
            // and slot must not be used after this.
            cache.erase(resourcePath);
            throw Error(std::string("window description ") + resourcePath + " is missing");
        }
        auto form = std::make_unique<FormDescription>();
        std::string error;
        if (!ParseFormDescription(*bytes, *form, error)) {
            cache.erase(resourcePath);
            throw Error(error);
        }
        slot = std::move(form);
    }
    return *slot;
}

}  // namespace orvane::ui
