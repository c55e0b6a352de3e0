/*
 * Checks the version block that stamp appends to a file and that infoSize, readInfo, queryFixed
 * and queryString read back. A caller takes the block from the file once, then asks it for the
 * four fixed words or for a named string. The other tests feed in damaged files and damaged
 * blocks, which must give a size of 0 or a failed lookup.
 */
#include "platform/version/VersionControl.h"
#include "platform/version/VersionResource.h"

#include "foundation/Utf.h"
#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::u16string wide(const std::string &text)
{
    return util::u8tou16(text, u'?');
}

TEST(VersionResource, ReadsWhatWasStampedAtAFilesEnd)
{
    testsupport::ScratchFolder folder;
    const std::u16string path = wide(folder.write("x.dll", "program bytes").string());
    ASSERT_TRUE(version::control::stamp(path, {0x00020001, 0x00040003, 0x00050000, 0x00000006},
                                        {{u"CompanyName", u"Zov"}, {u"InternalName", u"x"}}));

    EXPECT_GT(version::infoSize(path), 0u);
    std::vector<std::uint8_t> block;
    ASSERT_TRUE(version::readInfo(path, block));
    // The size told beforehand must be that of the block delivered, since a caller may allocate by
    // it.
    EXPECT_EQ(block.size(), version::infoSize(path));
    version::FixedVersion fixed;
    ASSERT_TRUE(version::queryFixed(block, fixed));
    EXPECT_EQ(fixed.fileMS, 0x00020001u);
    EXPECT_EQ(fixed.fileLS, 0x00040003u);
    EXPECT_EQ(fixed.productMS, 0x00050000u);
    EXPECT_EQ(fixed.productLS, 6u);
    std::u16string text;
    ASSERT_TRUE(version::queryString(block, u"\\StringFileInfo\\040904B0\\CompanyName", text));
    EXPECT_EQ(text, u"Zov");
    // A name that was not stamped fails, even though the language part of its path exists.
    EXPECT_FALSE(version::queryString(block, u"\\StringFileInfo\\040904B0\\ProductName", text));

    std::ifstream in(folder.path() / "x.dll", std::ios::binary);
    // The original content is 13 characters long and must still open the file after stamping.
    std::string start(13, '\0');
    in.read(start.data(), 13);
    EXPECT_EQ(start, "program bytes");
}

TEST(VersionResource, FindsNoneInFilesWithoutAWholeBlock)
{
    testsupport::ScratchFolder folder;
    std::string stamped;
    {
        // Stamping an empty file leaves the block and its trailer alone in it.
        const std::u16string path = wide(folder.write("s.dll", "").string());
        ASSERT_TRUE(version::control::stamp(path, {1, 2, 3, 4}, {{u"CompanyName", u"Zov"}}));
        std::ifstream in(folder.path() / "s.dll", std::ios::binary);
        stamped.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string hugeLength = stamped;
    // The last 12 bytes are a four-byte length, low byte first, and the eight-byte tag. Offset 3
    // is the length's highest byte, so the block claims to be about 2 GB long.
    hugeLength[hugeLength.size() - 12 + 3] = '\x7F';
    std::string longerThanFile = stamped;
    // The length becomes that of the whole file, trailer included, so the block would have to
    // start 12 bytes before the file does. One byte can hold this only while the stamped file is
    // shorter than 256 bytes.
    longerThanFile[longerThanFile.size() - 12] = static_cast<char>(stamped.size());

    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain file", "no block here"},  {"empty file", ""},
        {"tag only", "KIVAVERS"},         {"a length past the file", longerThanFile},
        {"an absurd length", hugeLength}, {"the tag cut", stamped.substr(0, stamped.size() - 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = wide(folder.write("f.dll", c.bytes).string());
        EXPECT_EQ(version::infoSize(path), 0u);
    }
    // A missing file and a folder also answer 0.
    EXPECT_EQ(version::infoSize(wide((folder.path() / "missing.dll").string())), 0u);
    EXPECT_EQ(version::infoSize(wide(folder.path().string())), 0u);
}

TEST(VersionResource, RefusesLookupsPastAMalformedBlock)
{
    struct Case {
        const char *name;
        std::vector<std::uint8_t> block;
        bool fixed;
    };
    // A block starts with four fixed words of 16 bytes in all, then the string count, then the
    // strings with their lengths. The second row claims 9 strings and ends there; the third claims
    // a text length of 0x7FFFFFFF. Both still yield their fixed words, because those lie wholly
    // inside the block.
    const Case cases[] = {
        {"too short for the words", {1, 2, 3}, false},
        {"a string count past the block", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0}, true},
        {"a text length past the block",
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        version::FixedVersion fixed;
        EXPECT_EQ(version::queryFixed(c.block, fixed), c.fixed);
        std::u16string text;
        EXPECT_FALSE(version::queryString(c.block, u"\\StringFileInfo\\040904B0\\CompanyName", text));
    }
}

} // namespace
