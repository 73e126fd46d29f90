#pragma once
// XML documents read into a tree (a DOM), for the editor's catalogues and any other XML the host reads.
//
//   engine::xml::Document doc = engine::xml::Document::Parse(text);
//   for (engine::xml::Node n : doc.Root().Children())
//       if (n.Kind() == engine::xml::NodeKind::Element) use(n.Name(), n.Attribute("name"));
//
// Rules (docs/engine.md, "XML"):
// - Parse takes UTF-8 text with an optional byte-order mark. Malformed XML and a document without an element
//   fail with engine::FormatError naming the line, column and byte; text that is not UTF-8 fails too.
// - Nothing is fetched and nothing is declared: a document type declaration is skipped, never read, so no
//   external entity or file is opened and no entity is defined. References expand only for the five
//   predefined entities and character references; any other "&name;" stays as it is written.
// - Children keep document order; comments and processing instructions are nodes of their own kinds; text
//   that is only white space is not kept, other text is (CDATA sections read as text).
// - Nodes are small handles into their document: they stay valid while the document lives. A null node
//   (from Child() when nothing matches) is false and answers empty.
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

namespace engine::xml {

enum class NodeKind { Null, Element, Text, Comment, ProcessingInstruction };

class Node {
public:
    Node() = default;

    explicit operator bool() const { return m_node != nullptr; }
    NodeKind Kind() const;
    // An element's or processing instruction's name; "" for other kinds.
    std::string_view Name() const;
    // The text of a text node, a comment or a processing instruction; "" for an element.
    std::string_view Value() const;
    // An attribute's value by exact name; none when the element has no such attribute.
    std::optional<std::string_view> Attribute(std::string_view name) const;
    // Every attribute (name, value) of an element in document order; empty for other kinds.
    std::vector<std::pair<std::string_view, std::string_view>> Attributes() const;
    // Every child node in document order.
    std::vector<Node> Children() const;
    // The first child element of that name; a null node when there is none.
    Node Child(std::string_view name) const;

private:
    friend class Document;
    explicit Node(pugi::xml_node_struct* node) : m_node(node) {}
    pugi::xml_node_struct* m_node = nullptr;
};

class Document {
public:
    // Throws engine::FormatError (see above).
    static Document Parse(std::string_view text);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    // The document element.
    Node Root() const;

private:
    Document();
    std::unique_ptr<pugi::xml_document> m_doc;
};

}  // namespace engine::xml
