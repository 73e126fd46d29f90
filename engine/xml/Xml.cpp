/*
 * Wraps pugixml in a read-only view of a parsed document. Document::Parse checks the encoding,
 * loads the text and turns a failure into a FormatError with its position; Root then gives the
 * starting Node. Nodes are thin handles into the Document, and the strings they return are views
 * of its memory, so neither may outlive it. The wrong kind of node yields an empty result instead
 * of an error.
 */
#include "engine/xml/Xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string>

#include "engine/Errors.h"
#include "engine/text/Text.h"

namespace engine::xml {
namespace {

// Comments and processing instructions kept as nodes; no declaration or document type node, and a document
// type declaration is skipped unread (pugixml defines no entities and fetches nothing in any mode).
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;

[[noreturn]] void FailAt(std::string_view text, size_t offset, std::string_view what) {
    offset = std::min(offset, text.size());
    size_t line = 1 + static_cast<size_t>(
                          std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n'));
    size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    lineStart = lineStart == std::string_view::npos || offset == 0 ? 0 : lineStart + 1;
    size_t column = 1 + offset - lineStart;
    throw FormatError("XML text malformed: " + std::string(what) + " at line " + std::to_string(line) +
                      ", column " + std::to_string(column) + " (byte " + std::to_string(offset) + ")");
}

}  // namespace

NodeKind Node::Kind() const {
    switch (pugi::xml_node(m_node).type()) {
        case pugi::node_element:
            return NodeKind::Element;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return NodeKind::Text;
        case pugi::node_comment:
            return NodeKind::Comment;
        case pugi::node_pi:
            return NodeKind::ProcessingInstruction;
        default:
            return NodeKind::Null;
    }
}

std::string_view Node::Name() const {
    NodeKind k = Kind();
    if (k != NodeKind::Element && k != NodeKind::ProcessingInstruction) return {};
    return pugi::xml_node(m_node).name();
}

std::string_view Node::Value() const {
    if (Kind() == NodeKind::Element) return {};
    return pugi::xml_node(m_node).value();
}

// An attribute that is present but empty gives an empty view, while a missing one gives nullopt.
// If a name occurs twice, the first wins.
std::optional<std::string_view> Node::Attribute(std::string_view name) const {
    if (Kind() != NodeKind::Element) return std::nullopt;
    for (pugi::xml_attribute a = pugi::xml_node(m_node).first_attribute(); a; a = a.next_attribute())
        if (name == a.name()) return std::string_view(a.value());
    return std::nullopt;
}

std::vector<std::pair<std::string_view, std::string_view>> Node::Attributes() const {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    if (Kind() != NodeKind::Element) return out;
    for (pugi::xml_attribute a = pugi::xml_node(m_node).first_attribute(); a; a = a.next_attribute())
        out.emplace_back(a.name(), a.value());
    return out;
}

std::vector<Node> Node::Children() const {
    std::vector<Node> out;
    for (pugi::xml_node c = pugi::xml_node(m_node).first_child(); c; c = c.next_sibling())
        out.push_back(Node(c.internal_object()));
    return out;
}

// Looks at direct child elements only, in document order; without a match the result is a Node of
// kind Null.
Node Node::Child(std::string_view name) const {
    for (pugi::xml_node c = pugi::xml_node(m_node).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && name == c.name()) return Node(c.internal_object());
    return Node();
}

// The pugixml document sits on the heap, so moving a Document passes on the pointer and Nodes
// already taken from it stay valid.
Document::Document() : m_doc(std::make_unique<pugi::xml_document>()) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::Parse(std::string_view text) {
    // The byte order mark goes first, so positions in errors are counted from the byte after it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // pugixml does not validate UTF-8 itself, so bad bytes would otherwise end up in names and
    // values.
    if (!text::IsValidUtf8(text)) throw FormatError("XML text malformed: the text is not UTF-8");
    Document doc;
    pugi::xml_parse_result r =
        doc.m_doc->load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!r) FailAt(text, static_cast<size_t>(r.offset), r.description());
    return doc;
}

// Skips comments and processing instructions that stand before the top element.
Node Document::Root() const {
    return Node(m_doc->document_element().internal_object());
}

}  // namespace engine::xml
