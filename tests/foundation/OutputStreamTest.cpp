/*
 * Checks the two output streams: one collects bytes in memory and gives them back as one text, the
 * other writes to a file that is read back separately. The buffer cases are sized around 8192
 * bytes, where one chunk ends and the next begins. The file cases use a fixture that gives each
 * test its own path and removes the file afterwards.
 */
#include "foundation/OutputStreamToBuffer.h"
#include "foundation/OutputStreamToFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The pattern repeats every 251 bytes, which doesn't divide 8192: the second chunk starts at value
// 8192 - 32 * 251 = 160, not 0, so swapped or repeated chunks show up.
std::string bytes(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>(i % 251); // NULs included
    return text;
}

TEST(OutputStreamToBuffer, GivesBackEverythingWrittenAcrossChunks)
{
    struct Case {
        const char *name;
        std::vector<int> writes; // lengths, each a slice of one byte sequence
    };
    // In the row of five writes, 1 + 8190 + 1 fills the first chunk exactly, 8192 fills the second
    // and 5 bytes open a third.
    const Case cases[] = {
        {"nothing", {}},
        {"a chunk exactly", {8192}},
        {"one byte more", {8193}},
        {"two chunks in pieces", {1, 8190, 1, 8192, 5}},
        {"empty writes between", {0, 100, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Common::OutputStreamToBuffer buffer;
        int total = 0;
        for (int length : c.writes)
            total += length;
        const std::string expected = bytes(total);
        int at = 0;
        for (int length : c.writes) {
            buffer.write(expected.data() + at, length);
            at += length;
        }
        const Common::string &text = buffer.text();
        // The length is passed explicitly because the bytes contain NULs, at which a plain C text
        // would end.
        EXPECT_EQ(std::string(text.c_str(), static_cast<std::size_t>(text.size())), expected);
    }
}

TEST(OutputStreamToBuffer, KeepsWritingAfterItsTextWasTaken)
{
    Common::OutputStreamToBuffer buffer;
    buffer << "first " << Common::string("second");
    EXPECT_STREQ(buffer.text().c_str(), "first second");
    buffer << std::string(9000, 'x').c_str();
    // Taking the text doesn't empty the buffer: the 12 characters of "first second" are still in
    // front of the 9000 new ones.
    EXPECT_EQ(buffer.text().size(), 12 + 9000);
    EXPECT_EQ(buffer.text(), Common::string(("first second" + std::string(9000, 'x')).c_str()));
}

class OutputStreamToFile : public ::testing::Test {
protected:
    // The running test's name is part of the path, so tests of this fixture don't share a file.
    std::string path =
        ::testing::TempDir() + "stream-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    void TearDown() override { std::remove(path.c_str()); }
    std::string contents() const
    {
        // Binary mode keeps "\r\n" as two bytes on platforms that translate line ends.
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(OutputStreamToFile, AppendsOrStartsEmpty)
{
    {
        Common::OutputStreamToFile stream(path.c_str(), false);
        ASSERT_TRUE(stream.isOpen());
        stream << "one\r\n";
        EXPECT_EQ(contents(), "one\r\n"); // flushed at once
    }
    // The temporary stream is destroyed at the end of this statement, before the contents are
    // read. True keeps what the file held, while false starts it empty.
    Common::OutputStreamToFile(path.c_str(), true) << "two";
    EXPECT_EQ(contents(), "one\r\ntwo");
    Common::OutputStreamToFile(path.c_str(), false) << "three";
    EXPECT_EQ(contents(), "three");
}

// The folder in the path doesn't exist, so opening fails; a later write must then pass without a
// crash.
TEST_F(OutputStreamToFile, SwallowsWritesWhenItCannotOpen)
{
    Common::OutputStreamToFile stream((::testing::TempDir() + "no/such/folder/file").c_str(), true);
    EXPECT_FALSE(stream.isOpen());
    stream << "lost";
}

} // namespace
