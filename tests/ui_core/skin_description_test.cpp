/*
 * Checks the JSON descriptions that lay out the windows: the stored ones are complete and refer to
 * resources that exist, malformed ones are refused, and well-formed ones yield typed fields.
 * ParseFormDescription reports failure by its return value and an error text, while StoredForm and
 * Control throw Error. Renaming a control, picture or outline in one place only therefore shows up
 * in the first test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "ui/skin_description.h"
#include "ui/skin_layout.h"
#include "ui/stored_resources.h"

namespace orvane::ui {
namespace {

TEST(WindowDescriptions, StoredDescriptionsNameEveryControl) {
    const struct {
        const char* path;
        const char* className;
        // Must be the exact set of names. The size comparison catches an added control and the
        // lookups catch a missing or renamed one.
        std::vector<const char*> controls;
    } forms[] = {
        {layout::kFormMain,
         "TForm1",
         {"CoolForm1", "Image1",  "Image2",   "Image3",      "Image4",     "Image5", "Image6",
          "Image7",    "Image8",  "Image9",   "WebBrowser1", "Gauge1",     "Label3", "Label4",
          "Button1",   "Button4", "ListBox1", "ListBox3",    "StatusBar1", "Timer1"}},
        {layout::kFormServer, "TForm2", {"CoolForm1", "Image1", "Image2", "Image1c", "ListBox1"}},
        {layout::kFormAgreement,
         "TForm3",
         {"CoolForm1", "Image1", "Image2", "Image3", "Image4", "Memo1"}},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.className);
        const FormDescription& form = StoredForm(f.path);
        EXPECT_EQ(form.className, f.className);
        EXPECT_EQ(form.width, 696);
        EXPECT_EQ(form.height, 600);
        EXPECT_EQ(form.controls.size(), f.controls.size());
        for (const char* name : f.controls)
            EXPECT_NO_THROW(form.Control(name)) << name;
        // Shows that looking up an unknown name throws, without which the lookups above would
        // prove nothing.
        EXPECT_THROW(form.Control("Image99"), Error);
        // Every designed picture and outline is a stored resource.
        for (const ControlDescription& c : form.controls) {
            // An empty name means the control has no picture, so there is nothing to look up;
            // outlines follow the same rule.
            if (!c.picture.empty()) {
                EXPECT_TRUE(StoredResource(c.picture)) << c.picture;
            }
            if (!c.mask2.empty()) {
                EXPECT_FALSE(StoredMask2(c.mask2.c_str()).empty()) << c.mask2;
            }
        }
    }
}

TEST(WindowDescriptions, MalformedDescriptionsAreRefusedWithAReason) {
    const struct {
        const char* name;
        const char* json;
    } cases[] = {
        {"not JSON", "{ class: TForm1"},
        {"not an object", "[1, 2]"},
        {"no size", R"({"class": "TForm1", "controls": []})"},
        {"controls not a list", R"({"class": "TForm1", "width": 1, "height": 1, "controls": {}})"},
        {"control without a class",
         R"({"class": "T", "width": 1, "height": 1, "controls": [{"name": "A"}]})"},
        {"name twice", R"({"class": "T", "width": 1, "height": 1, "controls": [
            {"name": "A", "class": "TImage"}, {"name": "A", "class": "TImage"}]})"},
        {"position not a number", R"({"class": "T", "width": 1, "height": 1, "controls": [
            {"name": "A", "class": "TImage", "left": "20"}]})"},
        {"fractional size", R"({"class": "T", "width": 1, "height": 1, "controls": [
            {"name": "A", "class": "TImage", "width": 2.5}]})"},
        {"unknown colour", R"({"class": "T", "width": 1, "height": 1, "controls": [
            {"name": "A", "class": "TLabel", "color": "not-a-colour"}]})"},
        {"font without height", R"({"class": "T", "width": 1, "height": 1, "controls": [
            {"name": "A", "class": "TLabel", "font": {"families": ["Arial"]}}]})"},
        {"font families not a list", R"({"class": "T", "width": 1, "height": 1, "controls": [
            {"name": "A", "class": "TLabel", "font": {"families": "Arial", "pixels": 9}}]})"},
        {"size beyond any int", R"({"class": "T", "width": 1e12, "height": 1, "controls": []})"},
        {"trailing bytes", R"({"class": "T", "width": 1, "height": 1, "controls": []} x)"},
        {"unterminated text", R"({"class": "T)"},
        {"bad escape", R"({"class": "T\q", "width": 1, "height": 1, "controls": []})"},
        {"lone surrogate", R"({"class": "\ud800", "width": 1, "height": 1, "controls": []})"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Form and error are new for each row, so a reason found below cannot be left over from an
        // earlier one.
        FormDescription form;
        std::string error;
        EXPECT_FALSE(ParseFormDescription(c.json, form, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(WindowDescriptions, FieldsAreReadWithTheirTypes) {
    FormDescription form;
    std::string error;
    ASSERT_TRUE(ParseFormDescription(R"({
        "class": "TForm9", "caption": "caf\u00e9 \ud83d\ude00 \"q\"", "width": 10,
        "height": 20, "color": "#102030",
        "controls": [
          {"name": "L", "class": "TLabel", "left": -4, "top": 0, "visible": false,
           "color": "Navy", "backColor": "#abc",
           "font": {"families": ["A", "B"], "pixels": 12, "fixedPitch": true}},
          {"name": "M", "class": "TMemo", "scrollBars": "vertical", "extra": [1, {"x": null}]}
        ]})",
                                     form, error))
        << error;
    EXPECT_EQ(form.className, "TForm9");
    EXPECT_EQ(form.caption, "caf\xc3\xa9 \xf0\x9f\x98\x80 \"q\"");
    EXPECT_EQ(form.color, (Colour{true, 0x10, 0x20, 0x30}));
    const ControlDescription& label = form.Control("L");
    EXPECT_EQ(label.left, -4);
    EXPECT_EQ(label.top, 0);
    // A width left out stays without a value, so it can be told from a width of 0.
    EXPECT_FALSE(label.width.has_value());
    EXPECT_FALSE(label.visible);
    EXPECT_EQ(label.color, (Colour{true, 0, 0, 0x80}));
    // In the short form each digit is doubled: #abc reads as aa, bb, cc.
    EXPECT_EQ(label.backColor, (Colour{true, 0xaa, 0xbb, 0xcc}));
    ASSERT_TRUE(label.font.has_value());
    EXPECT_EQ(label.font->families, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(label.font->pixels, 12);
    EXPECT_TRUE(label.font->fixedPitch);
    EXPECT_TRUE(form.Control("M").verticalScrollBar);
    // A colour that was not given is marked invalid; it does not turn into black.
    EXPECT_FALSE(form.Control("M").color.valid);
}

TEST(WindowDescriptions, ColoursByNameAndByDigits) {
    EXPECT_EQ(ParseColour("aqua"), (Colour{true, 0, 0xff, 0xff}));
    EXPECT_EQ(ParseColour("YELLOW"), (Colour{true, 0xff, 0xff, 0}));
    EXPECT_EQ(ParseColour("#d8b05a"), (Colour{true, 0xd8, 0xb0, 0x5a}));
    EXPECT_EQ(ParseColour("#fff"), (Colour{true, 0xff, 0xff, 0xff}));
    // After the # exactly three or six hexadecimal digits are accepted. A name has to match as a
    // whole: "navyblue" begins with a known colour but is none.
    for (const char* bad : {"", "#", "#12", "#12345", "#gggggg", "#1234567", "navyblue"})
        EXPECT_FALSE(ParseColour(bad).has_value()) << bad;
}

TEST(WindowDescriptions, DeepNestingIsRefusedNotRecursedInto) {
    // The brackets are balanced and sit under an unknown key, so the limit has to hold for skipped
    // values too. Recursing once per bracket could exhaust the stack at 100,000 levels.
    const std::string deep = R"({"class": "T", "width": 1, "height": 1, "controls": [], "x": )" +
                             std::string(100000, '[') + std::string(100000, ']') + "}";
    FormDescription form;
    std::string error;
    EXPECT_FALSE(ParseFormDescription(deep, form, error));
    // The word shows that the depth was the reason, not some other complaint about the input.
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

TEST(StoredResources, UnknownNamesHaveNoBytes) {
    // Three ways to report an unknown name: a resource that tests false, an empty outline, and an
    // exception for a form. Callers of the first two have to check for themselves.
    EXPECT_FALSE(StoredResource(":/forms/none.json"));
    EXPECT_TRUE(StoredMask2(":/forms/none.mask2").empty());
    EXPECT_THROW(StoredForm(":/forms/none.json"), Error);
}

}  // namespace
}  // namespace orvane::ui
