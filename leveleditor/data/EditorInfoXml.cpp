#include "leveleditor/data/EditorInfoXml.h"

#include <cmath>
#include <limits>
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

std::string Text(Node n, std::string_view attribute) {
    return std::string(n.Attribute(attribute).value_or(""));
}

// Where a value sits, for messages: "<key>/<entry>" or "<key>/<entry>/<property>".
std::string EntryLabel(std::string_view key, Node entry, size_t index) {
    auto name = entry.Attribute("name");
    return std::string(key) + "/" +
           (name && !name->empty() ? std::string(*name) : "#" + std::to_string(index));
}

int32_t Int(Node n, std::string_view attribute, const std::string& where) {
    auto text = n.Attribute(attribute);
    if (text)
        if (auto v = engine::text::TryParseInt32(*text)) return *v;
    throw engine::FormatError(where + ": " + std::string(attribute) + " is not a whole number: \"" +
                              std::string(text.value_or("")) + "\"");
}

float Float(Node n, std::string_view attribute, const std::string& where) {
    auto text = n.Attribute(attribute);
    if (text)
        if (auto v = engine::text::TryParseDouble(*text);
            v && std::fabs(*v) <= std::numeric_limits<float>::max())
            return static_cast<float>(*v);
    throw engine::FormatError(where + ": " + std::string(attribute) + " is not a number: \"" +
                              std::string(text.value_or("")) + "\"");
}

std::vector<std::string> Split(Node n, std::string_view attribute) {
    auto text = n.Attribute(attribute);
    if (!text) return {};
    return engine::text::SplitText(*text, ',');  // literally: nothing trimmed
}

template <class P>
std::shared_ptr<P> Property(Node n) {
    auto p = std::make_shared<P>();
    p->name = Text(n, "name");
    p->displayName = Text(n, "display_name");
    p->defaultValue = Text(n, "default_value");
    return p;
}

}  // namespace

std::vector<std::shared_ptr<UIInfoConfig>> EditorInfoXml::Read(std::string_view text, std::string_view key) {
    engine::xml::Document doc = ParseXml(text, key);
    std::vector<std::shared_ptr<UIInfoConfig>> list;
    std::vector<Node> entries = Entries(doc, key);
    for (size_t i = 0; i < entries.size(); ++i) {
        Node e = entries[i];
        auto info = std::make_shared<UIInfoConfig>();
        info->name = Text(e, "name");
        info->displayName = Text(e, "display_name");
        info->mainProperty = Text(e, "main_property");
        info->childProperty = Text(e, "child_property");
        info->colorId = Text(e, "color_id");
        std::string where = EntryLabel(key, e, i);
        for (Node c : e.Children()) {
            if (c.Kind() != NodeKind::Element) continue;
            std::string_view kind = c.Name();
            std::shared_ptr<PropertyConfig> property;
            std::string at = where + "/" + Text(c, "name");
            if (kind == "enum") {
                auto p = Property<PropertyConfig_Enum>(c);
                p->valueRange = Split(c, "value_range");
                p->displayValueRange = Split(c, "display_value_range");
                if (Text(c, "value_range").empty())
                    engine::log::Warning(at + ": empty value_range");
                else if (p->valueRange.size() != p->displayValueRange.size())
                    engine::log::Warning(at + ": value_range has " + std::to_string(p->valueRange.size()) +
                                         " values, display_value_range " +
                                         std::to_string(p->displayValueRange.size()));
                property = p;
            } else if (kind == "int") {
                auto p = Property<PropertyConfig_Int>(c);
                p->minValue = Int(c, "min_value", at);
                p->maxValue = Int(c, "max_value", at);
                property = p;
            } else if (kind == "float") {
                auto p = Property<PropertyConfig_Float>(c);
                p->minValue = Float(c, "min_value", at);
                p->maxValue = Float(c, "max_value", at);
                property = p;
            } else if (kind == "size") {
                info->sizeConfig.x = Int(c, "x", where + "/size");
                info->sizeConfig.y = Int(c, "y", where + "/size");
                continue;
            } else {
                continue;
            }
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
        type.id = Int(entries[i], "id", std::string(key) + "/#" + std::to_string(i));
        if (auto name = entries[i].Attribute("display_name")) type.displayName = std::string(*name);
        list.push_back(std::move(type));
    }
    return list;
}

}  // namespace LevelEditor
