// XML documents: the tree as the catalogues read it, and what the parser refuses or leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/xml/Xml.h"

using engine::FormatError;
using engine::xml::Document;
using engine::xml::Node;
using engine::xml::NodeKind;

namespace {

TEST(Xml, ChildrenInOrderWithKindsAttributesAndNamedChildren) {
    // The text opens with the UTF-8 byte order mark, EF BB BF, and an XML declaration. Both must
    // be accepted, and neither may turn up as a child of the root.
    Document doc = Document::Parse(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<list>\n"
        "  <!-- a comment -->\n"
        "  <chip name=\"simple\" display_name=\"Simple &amp; round\" empty=\"\">\n"
        "    <enum name=\"color\" value_range=\"1,2,3\"/>\n"
        "    <size x=\"1\" y=\"2\"/>\n"
        "  </chip>\n"
        "  <?editor hint?>\n"
        "  loose <![CDATA[text]]>\n"
        "  <type id=\"2\">é</type>\n"
        "</list>");
    Node root = doc.Root();
    EXPECT_EQ(root.Kind(), NodeKind::Element);
    EXPECT_EQ(root.Name(), "list");
    std::vector<Node> children = root.Children();  // white space between elements is no node
    // The six are the comment, chip, the processing instruction, the loose text, the CDATA section
    // and type. The CDATA section stays a Text node of its own and is not joined to the text
    // before it. ASSERT, because the indexing below needs all six.
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(children[0].Kind(), NodeKind::Comment);
    EXPECT_EQ(children[0].Value(), " a comment ");
    EXPECT_EQ(children[1].Kind(), NodeKind::Element);
    EXPECT_EQ(children[2].Kind(), NodeKind::ProcessingInstruction);
    EXPECT_EQ(children[2].Name(), "editor");
    EXPECT_EQ(children[3].Kind(), NodeKind::Text);
    EXPECT_EQ(children[4].Kind(), NodeKind::Text);
    EXPECT_EQ(children[4].Value(), "text");
    EXPECT_EQ(children[5].Children().at(0).Value(), "é");

    Node chip = children[1];
    EXPECT_EQ(chip.Attribute("name"), "simple");
    EXPECT_EQ(chip.Attribute("display_name"), "Simple & round");
    EXPECT_EQ(chip.Attribute("empty"), "");
    // An absent attribute gives nullopt, while one written as "" gives an empty value, so a caller
    // can tell the two apart.
    EXPECT_EQ(chip.Attribute("missing"), std::nullopt);
    EXPECT_EQ(chip.Attribute("NAME"), std::nullopt);  // names are exact
    using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
    EXPECT_EQ(chip.Attributes(),
              (Pairs{{"name", "simple"}, {"display_name", "Simple & round"}, {"empty", ""}}));
    EXPECT_TRUE(children[0].Attributes().empty());
    EXPECT_EQ(chip.Child("size").Attribute("y"), "2");
    EXPECT_EQ(chip.Child("enum").Attribute("value_range"), "1,2,3");
    // A failed lookup gives a null node that tests false yet still answers queries, so lookups can
    // be chained without a check after each step.
    Node none = chip.Child("float");
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Kind(), NodeKind::Null);
    EXPECT_EQ(none.Attribute("x"), std::nullopt);
    EXPECT_TRUE(none.Children().empty());
}

TEST(Xml, DocumentTypesDefineNothingAndFetchNothing) {
    // An external entity and an expansion bomb: the declaration is skipped, so neither is defined and their
    // references stay as written; nothing is read from the file system.
    Document doc = Document::Parse(
        "<!DOCTYPE list [\n"
        "  <!ENTITY secret SYSTEM \"file:///etc/passwd\">\n"
        "  <!ENTITY a \"aaaaaaaaaa\"> <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        "]>\n"
        "<list><e v=\"&secret;\">&b;</e><e v=\"&lt;&#65;&#x42;&quot;&apos;&gt;\"/></list>");
    // If b were defined, its reference would grow to 10 times 10, or 100, letters. The predefined
    // entities and character references still decode: decimal 65 is A and hexadecimal 42 is B.
    std::vector<Node> entries = doc.Root().Children();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Attribute("v"), "&secret;");
    EXPECT_EQ(entries[0].Children().at(0).Value(), "&b;");
    EXPECT_EQ(entries[1].Attribute("v"), "<AB\"'>");
}

TEST(Xml, MalformedTextNamesWhere) {
    struct Case {
        const char* text;
        const char* where;  // part of the message
    };
    for (const Case& c :
         {Case{"<list>\n  <a></b>\n</list>", "line 2"}, Case{"<list><a x=1/></list>", "line 1"},
          Case{"", "No document element"}, Case{"<!-- only a comment -->", "No document element"},
          Case{"<list>", "line 1"}, Case{"<list>\xC3\x28</list>", "not UTF-8"}}) {
        SCOPED_TRACE(c.text);
        try {
            Document::Parse(c.text);
            ADD_FAILURE() << "parsed";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
            // Searching backwards from position 0 can match only at the very start, so this
            // demands the prefix and not just its presence.
            EXPECT_EQ(std::string(e.what()).rfind("XML text malformed: ", 0), 0u) << e.what();
        }
    }
}

TEST(Xml, DocumentsMoveAndNodesStayValid) {
    Document a = Document::Parse("<r><x n=\"1\"/></r>");
    // Taken before the move and read after it: a node must not depend on the address of the
    // Document it came from.
    Node x = a.Root().Child("x");
    Document b = std::move(a);
    EXPECT_EQ(x.Attribute("n"), "1");
    EXPECT_EQ(b.Root().Name(), "r");
}

}  // namespace
