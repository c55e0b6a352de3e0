/*
 * Feeds XML to CZovXMLReader through LoadBuffer or LoadFile and compares the resulting tree,
 * flattened to text by dump(), with a literal. One string thus checks structure, sibling order,
 * attributes and text together. Most tests walk a table of cases under SCOPED_TRACE, so a failure
 * names its row and the remaining rows still run after a failed EXPECT. The last two tests link
 * CZovXMLNode objects by hand, without a reader. Every test makes its own reader or nodes, so the
 * tests can run in any order.
 */
#include "TreeDump.h"

#include "platform/files/FilesControl.h"
#include "tests/support/planted/UserPlants.h"
#include "tests/support/scratch/ScratchFolder.h"
#include "xml/CZovXMLReader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

using xmltest::dump;
using xmltest::narrow;
using xmltest::wide;

namespace {

// The dump is taken while the reader is still alive, and the returned string does not depend on
// it. Any nonzero load code becomes "rejected", so tables built on this cannot tell one failure
// from another; the LoadFile test checks the codes. GetRoot() sits above the document element:
// dump() skips the node it is given, and "r" still comes out as the first line.
std::string parsed(const std::string &document)
{
    CZovXMLReader reader;
    if (reader.LoadBuffer(document.data(), document.size()) != 0)
        return "rejected";
    return dump(reader.GetRoot());
}

TEST(CZovXMLReader, BuildsTheTreeWithItsChildOrderAndTextRules)
{
    struct Case {
        const char *name;
        std::string document;
        std::string tree;
    };
    const Case cases[] = {
        {"children a, b, c read a, c, b", "<r><a/><b/><c/></r>", "r\n  a\n  c\n  b\n"},
        {"attributes in document order", "<r x='1' y=\"2\"/>", "r[0=1,1=2]\n"},
        {"simple text", "<r><n>Name</n></r>", "r\n  n\n    #TEXT:Name\n"},
        {"text beginning with a blank keeps no node", "<r><n> Name</n></r>", "r\n  n\n"},
        {"a comment joins the texts around it", "<r>x<!-- c -->y</r>", "r\n  #TEXT:xy\n"},
        {"a line break and its indented continuation are dropped", "<r>one\n  two</r>", "r\n  #TEXT:one\n"},
        {"a continuation at the margin is joined", "<r>one\ntwo</r>", "r\n  #TEXT:onetwo\n"},
        {"CDATA keeps both lines and all white space", "<r><d><![CDATA[ line 1\n  line 2 ]]></d></r>",
         "r\n  d\n    #CDATA: line 1\n  line 2 \n"},
        {"text after a nested end tag joins the nested text", "<r>x<b>y</b>z</r>", "r\n  #TEXT:x\n  b\n    #TEXT:yz\n"},
        {"text after a first child stays out of the tree", "<r><b/>late</r>", "r\n  b\n"},
        {"entities are resolved", "<r>a&amp;b&lt;</r>", "r\n  #TEXT:a&b<\n"},
        {"UTF-8 text arrives as UTF-16", "<r>\xC3\xA9t\xC3\xA9</r>", "r\n  #TEXT:\xC3\xA9t\xC3\xA9\n"},
        {"an unclosed element is rejected", "<r><a></r>", "rejected"},
        {"an empty document is rejected", "", "rejected"},
        {"an unknown declared encoding is rejected", "<?xml version='1.0' encoding='x-unknown'?><r/>", "rejected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsed(c.document), c.tree);
    }
}

TEST(CZovXMLReader, DecodesShiftJisThroughItsByteMapAndIconv)
{
    struct Case {
        const char *name;
        std::string declared;
        std::string bytes;
        std::string tree;
    };
    // The declared name is spelled in three ways, so its case must not matter. In the first row
    // two bytes give two characters, each three bytes long in the expected UTF-8; in the second
    // row four bytes pair up into two characters. The refused rows lose the whole document, not
    // just the bad character.
    const Case cases[] = {
        {"half-width kana from the byte map", "SHIFT_JIS", "\xA1\xB1", "r\n  #TEXT:\xEF\xBD\xA1\xEF\xBD\xB1\n"},
        {"a two-byte character", "Shift_JIS", "\x93\xfa\x96\x7b", "r\n  #TEXT:\xE6\x97\xA5\xE6\x9C\xAC\n"},
        {"ASCII passes", "shift_jis", "ab", "r\n  #TEXT:ab\n"},
        {"an invalid pair", "SHIFT_JIS", "\x85\x40", "rejected"},
        {"a byte the map refuses", "SHIFT_JIS", "\xFF", "rejected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsed("<?xml version='1.0' encoding='" + c.declared + "'?><r>" + c.bytes + "</r>"), c.tree);
    }
}

TEST(CZovXMLReader, LeavesTheProcessLocaleAlone)
{
    // With a null second argument setlocale only reports the locale. The answer is copied into a
    // string because a later setlocale call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    EXPECT_EQ(parsed("<?xml version='1.0' encoding='SHIFT_JIS'?><r>\x93\xfa</r>"), "r\n  #TEXT:\xE6\x97\xA5\n");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

TEST(CZovXMLReader, FindsNodesByExactNameAndAttributeValueInAnyCase)
{
    // The same element name occurs twice with different values, and a third time with another
    // capital. A lookup that ignored the case of element names would find "de" and fail its row.
    const std::string document = "<p><name_xlate lang='JA'>ja</name_xlate><name_xlate lang='EN'>en</name_xlate>"
                                 "<Name_xlate lang='de'>de</Name_xlate><other/></p>";
    CZovXMLReader reader;
    ASSERT_EQ(reader.LoadBuffer(document.data(), document.size()), 0);
    // A null start searches from the top of the tree, where p is the document element. The
    // searches below start at p and look for its children.
    CZovXMLNode *package = reader.FindNode(nullptr, u"p");
    ASSERT_NE(package, nullptr);

    struct Case {
        const char *name;
        const char16_t *element;
        const char16_t *attribute;
        const char16_t *value;
        const char *text; // the found node's text, or null when nothing is found
    };
    const Case cases[] = {
        {"value in another case", u"name_xlate", u"lang", u"en", "en"},
        {"the first in chain order without a value", u"name_xlate", nullptr, nullptr, "ja"},
        {"element names keep their case", u"name_xlate", u"lang", u"de", nullptr},
        {"attribute names keep their case", u"name_xlate", u"LANG", u"en", nullptr},
        {"an attribute name without a value is ignored", u"name_xlate", u"lang", nullptr, "ja"},
        {"no such element", u"missing", nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CZovXMLNode *node = reader.FindNode(package, c.element, c.attribute, c.value);
        // A row that expects nothing ends here, since the lines below dereference the node.
        if (c.text == nullptr) {
            EXPECT_EQ(node, nullptr);
            continue;
        }
        // ASSERT leaves the test at once, so a missing node is reported and not dereferenced in
        // the next line. Every element that a row can find holds text, hence the unchecked first
        // child.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(narrow(node->GetFirstChild()->GetText()), c.text);
    }
}

TEST(CZovXMLReader, AnswersLoadCodesAndKeepsOnlyTheLastTree)
{
    testsupport::ScratchFolder folder;
    const std::string good = folder.write("good.xml", "<first/>").string();
    const std::string second = folder.write("second.xml", "<second/>").string();
    const std::string empty = folder.write("empty.xml", "").string();
    const std::string broken = folder.write("broken.xml", "<a>").string();
    // Well-formed, but one byte past the bound: refused before a byte is read.
    const std::string head = "<r><!--";
    const std::string tail = "--></r>";
    // Head and tail are 7 characters each, so the comment is filled with largestFile - 13 blanks
    // and the file comes to exactly largestFile + 1 bytes.
    const std::string large =
        folder.write("large.xml", head + std::string(CZovXMLReader::largestFile + 1 - head.size() - tail.size(), ' ') + tail)
            .string();
    const std::string pipe = (folder.path() / "pipe.xml").string();
    // An ordinary open of a FIFO for reading blocks until a writer comes, and none ever does here.
    // The reader has to refuse the pipe without such a wait.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    struct Case {
        const char *name;
        std::string path;
        int code;
        bool parsed;
    };
    // Code 3 stands for a path that yields no regular file, 4 for a file over the size bound and 5
    // for content that does not parse. An empty file exists and is within the bound, so it falls
    // under 5.
    const Case cases[] = {
        {"a good file", good, 0, true},
        {"a missing file", (folder.path() / "none.xml").string(), 3, false},
        {"a folder", folder.path().string(), 3, false},
        {"a pipe, never waited on", pipe, 3, false},
        {"an empty file", empty, 5, false},
        {"not well-formed", broken, 5, false},
        {"larger than its bound", large, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row and before the load, so that the load runs within its lifetime
        // and interrupted() speaks for this row alone.
        const UserPlants::WaitGuard guard;
        CZovXMLReader reader;
        EXPECT_EQ(reader.LoadFile(wide(c.path).c_str()), c.code);
        EXPECT_FALSE(guard.interrupted()) << "the reader waited";
        EXPECT_EQ(reader.IsParsed(), c.parsed);
        if (!c.parsed) {
            // The name is that of the element in broken.xml, whose start tag is complete before
            // the parse fails. A null answer shows that no half-built tree can be reached after a
            // failed load.
            EXPECT_EQ(reader.FindNode(nullptr, u"a"), nullptr);
        }
    }

    // One reader loads twice here. A tree that was added to rather than replaced would still show
    // "first" in the dump.
    CZovXMLReader reader;
    ASSERT_EQ(reader.LoadFile(wide(good).c_str()), 0);
    ASSERT_EQ(reader.LoadFile(wide(second).c_str()), 0);
    EXPECT_EQ(dump(reader.GetRoot()), "second\n");
}

TEST(CZovXMLReader, ReadsDrivePathsThroughThePathLayer)
{
    files::control::TemporaryDriveRoot drives;
    const std::filesystem::path file = std::filesystem::path(drives.path()) / "C" / "pkg" / "zvpkg.xml";
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the content is in the
    // file before the reader opens it.
    std::ofstream(file) << "<zov_package/>";

    CZovXMLReader reader;
    ASSERT_EQ(reader.LoadFile(u"C:\\pkg\\zvpkg.xml"), 0);
    EXPECT_EQ(dump(reader.GetRoot()), "zov_package\n");
}

TEST(CZovXMLReader, ReadsAUtf16FileWithItsByteOrderMark)
{
    testsupport::ScratchFolder folder;
    std::u16string text = u"\uFEFF<r lang='ja'>\u65E5\u672C</r>";
    // The units are copied in the machine's own byte order, which the leading mark tells the
    // reader. The length is given in bytes, 20 units making 40, because the zero bytes inside
    // ASCII characters would end a C string early.
    std::string bytes(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(char16_t));
    const std::string path = folder.write("wide.xml", bytes).string();

    CZovXMLReader reader;
    ASSERT_EQ(reader.LoadFile(wide(path).c_str()), 0);
    EXPECT_EQ(dump(reader.GetRoot()), "r[0=ja]\n  #TEXT:\xE6\x97\xA5\xE6\x9C\xAC\n");
}

TEST(CZovXMLReader, FreesDocumentsOfGreatDepthAndWidth)
{
    // Freeing the tree with one nested call per level or per sibling could exhaust the stack at
    // this count. The trees are not dumped, since dump() itself recurses once per level.
    const int count = 50000;
    std::string deep;
    for (int i = 0; i < count; ++i)
        deep += "<a>";
    for (int i = 0; i < count; ++i)
        deep += "</a>";
    std::string wideDocument = "<r>";
    for (int i = 0; i < count; ++i)
        wideDocument += "<b/>";
    wideDocument += "</r>";

    for (const std::string *document : {&deep, &wideDocument}) {
        // Declared inside the loop so that the tree is destroyed at the end of each pass; that
        // destruction is part of what is tested.
        CZovXMLReader reader;
        EXPECT_EQ(reader.LoadBuffer(document->data(), document->size()), 0);
    }
}

TEST(CZovXMLNode, LinksSiblingsOnlyWhereAsked)
{
    CZovXMLNode parent(u"p", nullptr, CZovXMLNode::Element);
    auto first = std::make_unique<CZovXMLNode>(u"a", nullptr, CZovXMLNode::Element);
    // Kept as a plain pointer because the parent takes the node over in the next line, while the
    // test goes on using it.
    CZovXMLNode *a = first.get();
    ASSERT_TRUE(parent.SetFirstChild(first));
    auto second = std::make_unique<CZovXMLNode>(u"b", nullptr, CZovXMLNode::Element);
    EXPECT_FALSE(parent.SetFirstChild(second));
    // A refused call must leave the node with its caller: the same pointer is offered to
    // AddSibling next.
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(a->AddSibling(second, false));
    auto third = std::make_unique<CZovXMLNode>(u"c", nullptr, CZovXMLNode::Element);
    // Node a already has b behind it, so the call is refused without the flag. With the flag, c
    // goes between them and the chain reads a, c, b.
    EXPECT_FALSE(a->AddSibling(third, false));
    ASSERT_TRUE(a->AddSibling(third, true));

    EXPECT_EQ(dump(&parent), "a\nc\nb\n");
    // A node added through its sibling must still get the parent of that sibling, although
    // SetFirstChild was never successful for it.
    EXPECT_EQ(a->FindNextSibling(u"b")->GetParent(), &parent);
    EXPECT_EQ(parent.FindChild(u"B"), nullptr);
}

TEST(CZovXMLNode, KeepsAttributePairsAndAnswersNullPastThem)
{
    // Names and values alternate up to the closing null, so this makes two pairs at indexes 0 and
    // 1. The name x is there twice and the first value wins; indexes 2 and -1 lie just outside on
    // either side.
    const char16_t *attributes[] = {u"x", u"1", u"x", u"2", nullptr};
    CZovXMLNode node(u"n", attributes, CZovXMLNode::Element);
    EXPECT_EQ(node.GetAttributeCount(), 2);
    EXPECT_EQ(narrow(node.GetAttribute(u"x")), "1");
    EXPECT_EQ(node.GetAttribute(u"y"), nullptr);
    EXPECT_EQ(node.GetAttributeValue(2), nullptr);
    EXPECT_EQ(node.GetAttributeValue(-1), nullptr);

    // The closing null alone means no attributes, and setting it must drop the earlier pairs
    // rather than add to them.
    const char16_t *none[] = {nullptr};
    node.SetAttributes(none);
    EXPECT_EQ(node.GetAttributeCount(), 0);
    EXPECT_EQ(node.GetAttribute(u"x"), nullptr);
}

} // namespace
