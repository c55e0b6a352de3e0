/*
 * Checks the INF reader, from raw bytes through sections and lines to single fields. Most tests
 * parse text in memory, and the last opens a file by its Windows path under a temporary drive
 * root. A parse gives a null pointer for text without a signature, so the tests check the pointer
 * before they look up sections. Lookups of sections and keys ignore case, which several tests use
 * by asking in another case than the text has.
 */
#include "platform/files/FilesControl.h"
#include "platform/inf/InfFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::u16string>;

// Puts a signature in front, since text without one is refused. The "Version" section therefore
// comes first in the names of the parsed file.
std::unique_ptr<inf::InfFile> parse(const std::string &body)
{
    return inf::InfFile::parse("[Version]\r\nSignature=\"$Windows NT$\"\r\n" + body);
}

// Starts with the byte order mark FF FE and then writes each unit low byte first, so U+00E9
// becomes E9 00.
std::string utf16le(const std::u16string &text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

TEST(InfFile, ReadsTheFieldsOfALineAsTheSystemDoes)
{
    struct Case {
        const char *name;
        std::string line;
        std::u16string key;
        Fields fields;
    };
    // A comma separates even when nothing follows it, so "a,,c," has four fields, while "Key ="
    // has none. An equals sign marks a key only ahead of the first comma. A reference to an
    // unknown string stays as written.
    const Case cases[] = {
        {"blanks around fields", "Key =  a , b ,c", u"Key", {u"a", u"b", u"c"}},
        {"empty fields keep their place", "Key = a,,c,", u"Key", {u"a", u"", u"c", u""}},
        {"quotes keep commas, blanks and a doubled quote",
         "Key = \" a, \"\"b\"\" \", c",
         u"Key",
         {u" a, \"b\" ", u"c"}},
        {"a comment ends the line", "Key = a, b ; c, d", u"Key", {u"a", u"b"}},
        {"a semicolon in quotes is text", "Key = \"a;b\"", u"Key", {u"a;b"}},
        {"a trailing backslash continues the line", "Key = a, \\\r\n   b", u"Key", {u"a", u"b"}},
        {"a line without a key", "file.sys, src.sys,,16", u"", {u"file.sys", u"src.sys", u"", u"16"}},
        {"an equals sign after a comma is text", "a, b=c", u"", {u"a", u"b=c"}},
        {"a key without fields", "Key =", u"Key", {}},
        {"strings replace references; %% is a percent sign",
         "Key = %Name%\\x, %%, %Missing%",
         u"Key",
         {u"Zov Disk\\x", u"%", u"%Missing%"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The strings come after the section that uses them, so a reference has to resolve against
        // a definition further down.
        const auto file = parse("[Section]\r\n" + c.line + "\r\n[Strings]\r\nName = \"Zov Disk\"\r\n");
        ASSERT_NE(file, nullptr);
        const std::vector<inf::InfLine> *lines = file->section(u"section");
        ASSERT_NE(lines, nullptr);
        // The continued line must count as one, though it takes up two lines of the text.
        ASSERT_EQ(lines->size(), 1u);
        EXPECT_EQ(lines->front().key, c.key);
        EXPECT_EQ(lines->front().fields, c.fields);
        // Field 0 is the key and the values count from 1. With three values, field(4) lies past
        // the end and gives empty text.
        EXPECT_EQ(lines->front().field(0), c.key);
        EXPECT_EQ(lines->front().field(c.fields.size() + 1), u"");
    }
}

TEST(InfFile, DecodesUtf16AndEightBitText)
{
    struct Case {
        const char *name;
        std::string bytes;
    };
    const std::u16string text = u"[Version]\r\nSignature=$Chicago$\r\n[S]\r\nName=Caf\u00e9\r\n";
    // The cases also vary the line ends: CR LF, LF and a lone CR. In the last one the byte E9
    // followed by CR is not valid UTF-8, so it has to be read as one eight-bit character.
    const Case cases[] = {
        {"UTF-16 with its mark", utf16le(text)},
        {"UTF-8", "[Version]\nSignature=$Chicago$\n[S]\nName=Caf\xC3\xA9\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[Version]\nSignature=$Chicago$\n[S]\nName=Caf\xC3\xA9\n"},
        {"Latin-1", "[Version]\rSignature=$Chicago$\r[S]\rName=Caf\xE9\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = inf::InfFile::parse(c.bytes);
        ASSERT_NE(file, nullptr);
        const inf::InfLine *line = file->line(u"s", u"NAME");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->field(1), u"Caf\u00e9");
    }
}

TEST(InfFile, RefusesTextWithoutASignature)
{
    // A signature counts only inside [Version] and with a value: the third text has it in another
    // section, the fourth leaves it empty and the last has no section at all.
    const char *const texts[] = {"", "[Version]\nClass=System\n", "[Other]\nSignature=$Chicago$\n",
                                 "[Version]\nSignature=\n", "Signature=$Chicago$\n"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(inf::InfFile::parse(text), nullptr);
    }
}

TEST(InfFile, JoinsSectionsOfOneNameAndKeepsTheirFirstOrder)
{
    // Blanks inside the brackets are trimmed, and "[b]" adds to "[B]", which keeps its first
    // spelling and place. The section behind the semicolon is a comment and does not exist.
    const auto file = parse("[B]\na=1\n[ A ]\nb=2\n[b]\nc=3\n; [C]\n");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->sectionNames(), (Fields{u"Version", u"B", u"A"}));
    ASSERT_NE(file->section(u"B"), nullptr);
    EXPECT_EQ(file->section(u"B")->size(), 2u);
    EXPECT_EQ(file->section(u"C"), nullptr);
    // This key stands under the second heading, so finding it shows that a lookup covers the
    // joined section.
    EXPECT_EQ(file->line(u"b", u"C")->field(1), u"3");
    EXPECT_EQ(file->line(u"b", u"z"), nullptr);
}

TEST(InfFile, OpensAFileThroughThePathLayer)
{
    files::control::TemporaryDriveRoot drives;
    EXPECT_EQ(inf::InfFile::open(u"C:\\no\\such.inf"), nullptr);
    // The package is laid out by native paths, with C as a folder under the root, and then opened
    // by its Windows path.
    std::filesystem::create_directories(drives.path() + "/C/pkg");
    std::ofstream(drives.path() + "/C/pkg/zov.inf") << "[Version]\nSignature=$Chicago$\n";
    EXPECT_NE(inf::InfFile::open(u"C:\\pkg\\zov.inf"), nullptr);
}

} // namespace
