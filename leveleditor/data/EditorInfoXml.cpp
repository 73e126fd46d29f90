/*
 * Turns catalogue XML text into lists of config records, in document order. Both readers take the
 * same path: the text is parsed, the element children of the root are collected, and one record is
 * filled from each. Info entries also have their own children walked, which give a footprint and
 * typed properties, while type entries are read from attributes alone. The catalogue key serves
 * only to say where a problem lies in errors and warnings. An error leaves by exception, so a
 * caller gets the complete list or none of it; a warning lets reading go on.
 */
#include "leveleditor/data/EditorInfoXml.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"
#include "engine/xml/Xml.h"

namespace LevelEditor {
namespace {

using engine::xml::Node;
using engine::xml::NodeKind;

// Rethrows a parse failure with the catalogue key in front, since the parser is given the text
// alone and cannot say which catalogue it came from.
engine::xml::Document ParseXml(std::string_view text, std::string_view key) {
    try {
        return engine::xml::Document::Parse(text);
    } catch (const engine::FormatError& e) {
        throw engine::FormatError(std::string(key) + ": " + e.what());
    }
}

// The entries of a catalogue: the element children of the document element.
std::vector<Node> Entries(const engine::xml::Document& doc, std::string_view key) {
    std::vector<Node> out;
    for (Node n : doc.Root().Children()) {
        if (n.Kind() == NodeKind::Element)
            out.push_back(n);
        else if (n.Kind() == NodeKind::Text)
            engine::log::Warning(std::string(key) + ": text outside the entries ignored");
    }
    return out;
}

// A missing attribute and an unreadable one end in the same error; the missing one is shown as "".
int32_t Int(Node n, std::string_view attribute, const std::string& where) {
    auto text = n.Attribute(attribute);
    if (text)
        if (auto v = engine::text::TryParseInt32(*text)) return *v;
    throw engine::FormatError(where + ": " + std::string(attribute) + " is not a whole number: \"" +
                              std::string(text.value_or("")) + "\"");
}

// Parses as double and checks the size before narrowing, because casting a double beyond float's
// range is undefined. 1e39 is refused, being above about 3.4e38, and NaN is refused too, as its
// comparison is false.
float Float(Node n, std::string_view attribute, const std::string& where) {
    auto text = n.Attribute(attribute);
    if (text)
        if (auto v = engine::text::TryParseDouble(*text);
            v && std::fabs(*v) <= std::numeric_limits<float>::max())
            return static_cast<float>(*v);
    throw engine::FormatError(where + ": " + std::string(attribute) + " is not a number: \"" +
                              std::string(text.value_or("")) + "\"");
}

// The attributes of a property element, taken in one pass; a missing text is "".
struct PropertyAttributes {
    std::string name, displayName, defaultValue;
    std::optional<std::string_view> valueRange, displayValueRange;

    explicit PropertyAttributes(Node n) {
        for (auto [key, value] : n.Attributes()) {
            if (key == "name")
                name = value;
            else if (key == "display_name")
                displayName = value;
            else if (key == "default_value")
                defaultValue = value;
            else if (key == "value_range")
                valueRange = value;
            else if (key == "display_value_range")
                displayValueRange = value;
        }
    }
};

// Moves the three strings out of the attributes, so a.name must not be relied on afterwards; the
// two range views stay usable.
template <class P>
std::shared_ptr<P> Property(PropertyAttributes& a) {
    auto p = std::make_shared<P>();
    p->name = std::move(a.name);
    p->displayName = std::move(a.displayName);
    p->defaultValue = std::move(a.defaultValue);
    return p;
}

// A missing attribute gives an empty list. Since nothing is trimmed, "a, b" gives "a" and " b"
// with its leading space.
std::vector<std::string> Split(std::optional<std::string_view> text) {
    if (!text) return {};
    return engine::text::SplitText(*text, ',');  // literally: nothing trimmed
}

}  // namespace

std::vector<std::shared_ptr<UIInfoConfig>> EditorInfoXml::Read(std::string_view text, std::string_view key) {
    engine::xml::Document doc = ParseXml(text, key);
    std::vector<std::shared_ptr<UIInfoConfig>> list;
    std::vector<Node> entries = Entries(doc, key);
    for (size_t i = 0; i < entries.size(); ++i) {
        Node e = entries[i];
        auto info = std::make_shared<UIInfoConfig>();
        for (auto [key, value] : e.Attributes()) {
            if (key == "name")
                info->name = value;
            else if (key == "display_name")
                info->displayName = value;
            else if (key == "main_property")
                info->mainProperty = value;
            else if (key == "child_property")
                info->childProperty = value;
            else if (key == "color_id")
                info->colorId = value;
        }
        // An entry without a name is located by its index among the elements, counted from 0: the
        // third one becomes "#2" after the key and a slash.
        std::string where =
            std::string(key) + "/" + (info->name.empty() ? "#" + std::to_string(i) : info->name);
        for (Node c : e.Children()) {
            if (c.Kind() != NodeKind::Element) continue;
            std::string_view kind = c.Name();
            // The footprint is optional, but once present it needs both numbers. A repeated one
            // overwrites the earlier.
            if (kind == "size") {
                info->sizeConfig.x = Int(c, "x", where + "/size");
                info->sizeConfig.y = Int(c, "y", where + "/size");
                continue;
            }
            // Child elements of other kinds are passed over without a warning.
            if (kind != "enum" && kind != "int" && kind != "float") continue;
            PropertyAttributes a(c);
            // Built before Property() moves the name away, as the messages below still need it.
            std::string at = where + "/" + a.name;
            std::shared_ptr<PropertyConfig> property;
            if (kind == "enum") {
                auto p = Property<PropertyConfig_Enum>(a);
                p->valueRange = Split(a.valueRange);
                p->displayValueRange = Split(a.displayValueRange);
                // Both cases only warn: the property is kept with its lists as read, so code
                // pairing values with display values by index cannot assume equal lengths.
                if (!a.valueRange || a.valueRange->empty())
                    engine::log::Warning(at + ": empty value_range");
                else if (p->valueRange.size() != p->displayValueRange.size())
                    engine::log::Warning(at + ": value_range has " + std::to_string(p->valueRange.size()) +
                                         " values, display_value_range " +
                                         std::to_string(p->displayValueRange.size()));
                property = p;
            } else if (kind == "int") {
                auto p = Property<PropertyConfig_Int>(a);
                p->minValue = Int(c, "min_value", at);
                p->maxValue = Int(c, "max_value", at);
                property = p;
            } else {
                auto p = Property<PropertyConfig_Float>(a);
                p->minValue = Float(c, "min_value", at);
                p->maxValue = Float(c, "max_value", at);
                property = p;
            }
            // Names are shared across the three kinds, so an int and an enum of one name collide,
            // as do two properties without a name.
            if (!info->properties.TryAdd(property->name, property))
                throw engine::FormatError(where + ": the property \"" + property->name + "\" appears twice");
        }
        list.push_back(std::move(info));
    }
    return list;
}

std::vector<UITypeConfig> EditorTypeXml::Read(std::string_view text, std::string_view key) {
    engine::xml::Document doc = ParseXml(text, key);
    std::vector<UITypeConfig> list;
    std::vector<Node> entries = Entries(doc, key);
    for (size_t i = 0; i < entries.size(); ++i) {
        UITypeConfig type;
        // The id is required, while a missing display name leaves the default. Repeated ids are
        // not checked here, and each entry gets its own record.
        type.id = Int(entries[i], "id", std::string(key) + "/#" + std::to_string(i));
        if (auto name = entries[i].Attribute("display_name")) type.displayName = std::string(*name);
        list.push_back(std::move(type));
    }
    return list;
}

}  // namespace LevelEditor
