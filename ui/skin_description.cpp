#include "ui/skin_description.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <map>
#include <memory>
#include <set>

#include "platform/error.h"

namespace orvane::ui {
namespace {

// Reads the fields of one JSON object, remembering the first type error.
class Fields {
public:
    Fields(const QJsonObject& object, std::string where)
        : m_object(object), m_where(std::move(where)) {}

    void Text(const char* key, std::string& out) {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isString())
            return Fail(key, "a text");
        out = v.toString().toStdString();
    }
    void Int(const char* key, int& out) {
        std::optional<int> value;
        Int(key, value);
        if (value)
            out = *value;
    }
    void Int(const char* key, std::optional<int>& out) {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInt()))
            return Fail(key, "a whole number");
        out = v.toInt();
    }
    void Bool(const char* key, bool& out) {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isBool())
            return Fail(key, "true or false");
        out = v.toBool();
    }
    void Color(const char* key, QColor& out) {
        std::string name;
        Text(key, name);
        if (name.empty())
            return;
        out = QColor::fromString(QString::fromStdString(name));
        if (!out.isValid())
            Fail(key, "a colour name");
    }
    void Font(const char* key, std::optional<QFont>& out) {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isObject())
            return Fail(key, "an object");
        const QJsonObject f = v.toObject();
        QStringList families;
        for (const QJsonValue& family : f.value(QLatin1String("families")).toArray()) {
            if (!family.isString())
                return Fail(key, "a list of family names");
            families << family.toString();
        }
        Fields inner(f, m_where + " font");
        int pixels = 0;
        bool fixedPitch = false;
        inner.Int("pixels", pixels);
        inner.Bool("fixedPitch", fixedPitch);
        if (!inner.m_error.empty()) {
            m_error = inner.m_error;
            return;
        }
        if (families.isEmpty() || pixels <= 0)
            return Fail(key, "families and a pixel height");
        QFont font;
        font.setFamilies(families);
        font.setPixelSize(pixels);
        if (fixedPitch) {
            font.setStyleHint(QFont::TypeWriter);
            font.setFixedPitch(true);
        }
        out = font;
    }

    const std::string& Error() const { return m_error; }

private:
    void Fail(const char* key, const char* expected) {
        if (m_error.empty())
            m_error = m_where + ": \"" + key + "\" must be " + expected;
    }

    QJsonObject m_object;
    std::string m_where;
    std::string m_error;
};

}  // namespace

const ControlDescription& FormDescription::Control(std::string_view controlName) const {
    for (const ControlDescription& c : controls) {
        if (c.name == controlName)
            return c;
    }
    throw Error("window description " + className + " has no control " + std::string(controlName));
}

bool ParseFormDescription(std::string_view json, FormDescription& out, std::string& error) {
    out = FormDescription{};
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray(json.data(), static_cast<qsizetype>(json.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = "window description: " + parseError.errorString().toStdString() + " at offset " +
                std::to_string(parseError.offset);
        return false;
    }
    if (!doc.isObject()) {
        error = "window description: not an object";
        return false;
    }
    const QJsonObject root = doc.object();
    Fields form(root, "window description");
    form.Text("name", out.name);
    form.Text("class", out.className);
    form.Text("caption", out.caption);
    form.Int("width", out.width);
    form.Int("height", out.height);
    form.Color("color", out.color);
    if (!form.Error().empty()) {
        error = form.Error();
        return false;
    }
    if (out.className.empty() || out.width <= 0 || out.height <= 0) {
        error = "window description: needs a class, a width and a height";
        return false;
    }
    const QJsonValue controls = root.value(QLatin1String("controls"));
    if (!controls.isArray()) {
        error = "window description " + out.className + ": \"controls\" must be a list";
        return false;
    }
    std::set<std::string> names;
    for (const QJsonValue& value : controls.toArray()) {
        if (!value.isObject()) {
            error = "window description " + out.className + ": a control is not an object";
            return false;
        }
        ControlDescription c;
        Fields f(value.toObject(), out.className + " control");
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
        c.verticalScrollBar = scrollBars == "vertical";
        if (!f.Error().empty()) {
            error = f.Error();
            return false;
        }
        if (c.name.empty() || c.className.empty()) {
            error = "window description " + out.className + ": a control needs a name and a class";
            return false;
        }
        if (!names.insert(c.name).second) {
            error =
                "window description " + out.className + ": control " + c.name + " appears twice";
            return false;
        }
        out.controls.push_back(std::move(c));
    }
    return true;
}

const FormDescription& StoredForm(const char* resourcePath) {
    static std::map<std::string, std::unique_ptr<FormDescription>> cache;
    auto& slot = cache[resourcePath];
    if (!slot) {
        QFile file(QString::fromLatin1(resourcePath));
        if (!file.open(QIODevice::ReadOnly)) {
            cache.erase(resourcePath);
            throw Error(std::string("window description ") + resourcePath + " is missing");
        }
        const QByteArray bytes = file.readAll();
        auto form = std::make_unique<FormDescription>();
        std::string error;
        if (!ParseFormDescription(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), *form,
                error)) {
            cache.erase(resourcePath);
            throw Error(error);
        }
        slot = std::move(form);
    }
    return *slot;
}

void ApplyPlacement(QWidget* widget, const ControlDescription& control) {
    widget->setObjectName(QString::fromStdString(control.name));
    const QRect g = widget->geometry();
    widget->setGeometry(control.left.value_or(g.x()), control.top.value_or(g.y()),
                        control.width.value_or(g.width()), control.height.value_or(g.height()));
    widget->setVisible(control.visible);
}

}  // namespace orvane::ui
