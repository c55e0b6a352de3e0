#include "platform/health/HealthControl.h"
#include "platform/health/HealthDriver.h"
#include "platform/health/HealthRecords.h"
#include "platform/health/HealthStore.h"
#include "platform/kernel/DeviceNames.h"

#include "tests/support/FileMark.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a little-endian value. The top byte is cast before its shift, since a byte of 0x80 or more
// moved up by 24 bits does not fit a signed int.
std::uint32_t load32(const Bytes &bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The length is passed apart from the data so that a record can claim more than it carries, such
// as 1025 with one byte. The unused bytes stay zero, which also ends a name shorter than its
// field. Name and data must fit behind their offsets, as the copies do not check it.
Bytes writeRecord(const std::string &name, const Bytes &data, std::uint32_t length)
{
    Bytes record(health::writeRecordSize, 0);
    for (int i = 0; i < 4; ++i)
        record[i] = static_cast<std::uint8_t>(length >> (8 * i));
    std::copy(name.begin(), name.end(), record.begin() + health::writeNameOffset);
    std::copy(data.begin(), data.end(), record.begin() + health::writeDataOffset);
    return record;
}

// When the call itself fails, status stays 0 and data stays empty. A status of 0 therefore means
// success only together with called.
struct Answer {
    bool called = false;
    std::uint32_t status = 0;
    Bytes data;
};

// One request through the device as a caller opens it.
Answer request(std::uint32_t code, const Bytes &input, std::size_t outputSize = health::replyRecordSize)
{
    const kernel::DeviceHandle handle = kernel::openDevice(health::devicePath);
    Bytes reply(outputSize, 0xEE);
    std::uint32_t returned = 0;
    Answer answer;
    answer.called =
        kernel::deviceIoControl(handle, code, input.data(), input.size(), reply.data(), reply.size(), returned);
    kernel::closeDevice(handle);
    if (!answer.called)
        return answer;
    // A call that succeeds returns a whole reply record however short the data is; the length of
    // the data stands inside the record.
    EXPECT_EQ(returned, health::replyRecordSize);
    answer.status = load32(reply, health::replyStatusOffset);
    const std::uint32_t length = load32(reply, health::replyLengthOffset);
    answer.data.assign(reply.begin() + health::replyDataOffset, reply.begin() + health::replyDataOffset + length);
    return answer;
}

// The closing NUL is part of the request: the driver finds no name in input without one.
Bytes nameInput(const std::string &name)
{
    Bytes input(name.begin(), name.end());
    input.push_back(0);
    return input;
}

// The driver stand-in is process-wide: every case starts from it absent and leaves it so.
class HealthDriverTest : public testing::Test {
protected:
    void SetUp() override { health::control::reset(); }
    void TearDown() override { health::control::reset(); }
};

TEST_F(HealthDriverTest, IsAbsentUntilMadePresentAndCountsTheOpens)
{
    EXPECT_EQ(kernel::openDevice(health::devicePath), kernel::invalidDeviceHandle);
    health::control::setPresent(true);
    const kernel::DeviceHandle handle = kernel::openDevice(u"\\\\.\\ZOVHLTH");
    EXPECT_NE(handle, kernel::invalidDeviceHandle);
    kernel::closeDevice(handle);
    health::control::setPresent(false);
    EXPECT_EQ(kernel::openDevice(health::devicePath), kernel::invalidDeviceHandle);
    // Opens that fail count too: one while absent, one while present and one after the driver is
    // taken away again.
    EXPECT_EQ(health::control::counts().opens, 3u);
}

TEST_F(HealthDriverTest, AnswersReadsAndWritesOfNamedByteStrings)
{
    health::control::setPresent(true);
    health::control::setVariable("VZBIPL", {2, 0, 1, 0xFF});
    const Bytes full(health::maximumDataLength, 0x5A);
    struct Case {
        const char *name;
        std::uint32_t code;
        Bytes input;
        std::size_t outputSize;
        bool called;
        std::uint32_t status; // 0 success
        Bytes data;
    };
    // The cases share one driver and depend on their order: "BIG" is written, read back, and then
    // aimed at by a write that is refused. Status 1 stands for a variable that is not found and 2
    // for a refused write.
    const Case cases[] = {
        {"read a preset variable",
         health::readVariableCode,
         nameInput("VZBIPL"),
         health::replyRecordSize,
         true,
         0,
         {2, 0, 1, 0xFF}},
        {"read a missing variable",
         health::readVariableCode,
         nameInput("VZBORD"),
         health::replyRecordSize,
         true,
         1,
         {}},
        {"read without a NUL names nothing",
         health::readVariableCode,
         Bytes{'V', 'Z'},
         health::replyRecordSize,
         true,
         1,
         {}},
        {"write 1,024 bytes",
         health::writeVariableCode,
         writeRecord("BIG", full, 1024),
         health::replyRecordSize,
         true,
         0,
         {}},
        {"read them back", health::readVariableCode, nameInput("BIG"), health::replyRecordSize, true, 0, full},
        {"write longer than the driver keeps",
         health::writeVariableCode,
         writeRecord("BIG", {1}, 1025),
         health::replyRecordSize,
         true,
         2,
         {}},
        {"write without a name",
         health::writeVariableCode,
         writeRecord("", {1}, 1),
         health::replyRecordSize,
         true,
         2,
         {}},
        {"write record of the wrong size",
         health::writeVariableCode,
         Bytes(100, 0),
         health::replyRecordSize,
         false,
         0,
         {}},
        {"reply record too small",
         health::readVariableCode,
         nameInput("VZBIPL"),
         health::replyRecordSize - 1,
         false,
         0,
         {}},
        {"unknown request", 0x72218, nameInput("VZBIPL"), health::replyRecordSize, false, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = request(c.code, c.input, c.outputSize);
        EXPECT_EQ(answer.called, c.called);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.data, c.data);
    }
    // The refused write of 1025 bytes must leave the earlier 1,024 bytes in place.
    EXPECT_EQ(health::control::variable("BIG"), full);
    // Requests that reach the driver in good form count even when the answer is a refusal. The
    // four reads are the preset, the missing, the unterminated and the read back; the three writes
    // are the 1,024 bytes, the 1025 and the nameless one. The three calls that fail outright are
    // not counted.
    EXPECT_EQ(health::control::counts().reads, 4u);
    EXPECT_EQ(health::control::counts().writes, 3u);
}

TEST_F(HealthDriverTest, RefusesWritesAndFailsCallsWhenTold)
{
    health::control::setPresent(true);
    health::control::setVariable("VZBRRAK", {1});
    // A refused write is still a call that succeeds, with status 2 in its reply, whereas failCalls
    // makes the call itself fail and leaves no reply to read.
    health::control::refuseWrites(true);
    EXPECT_EQ(request(health::writeVariableCode, writeRecord("VZBRRAK", {2}, 1)).status, 2u);
    EXPECT_EQ(health::control::variable("VZBRRAK"), Bytes{1});
    health::control::failCalls(true);
    EXPECT_FALSE(request(health::readVariableCode, nameInput("VZBRRAK")).called);
}

TEST_F(HealthDriverTest, StartsFromTheConfiguredFileAndKeepsWritesThere)
{
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "health-variables.json";
    // Values are pairs of hex digits. "0G" has a character that is no hex digit and "012" has an
    // odd count, so both entries are dropped while the good one loads.
    std::ofstream(file) << R"({"VZBRRAK": "03", "bad": "0G", "odd": "012"})";
    health::startDriver();
    EXPECT_EQ(kernel::openDevice(health::devicePath), kernel::invalidDeviceHandle) << "absent without the setting";
    ::setenv(health::storeFileVariable, file.c_str(), 1);
    // The setting takes effect at a start, so the driver is started again after the variable is
    // set.
    health::startDriver();
    EXPECT_EQ(request(health::readVariableCode, nameInput("VZBRRAK")).data, Bytes{3});
    EXPECT_EQ(request(health::readVariableCode, nameInput("bad")).status, 1u);
    EXPECT_EQ(request(health::writeVariableCode, writeRecord("VZBIPL", {1, 2}, 2)).status, 0u);
    // The file is read while the driver is still running, so the write must have reached it by the
    // time the request returned. The two malformed entries are gone from the new text.
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(health::readStoreText(text), (health::Variables{{"VZBIPL", {1, 2}}, {"VZBRRAK", {3}}}));
    ::unsetenv(health::storeFileVariable);
}

// A store that cannot be read whole, or cannot take the new text, is never written over: the
// write answers refused, the variable keeps its value and the file stays as it was. A store that is
// no regular file (a FIFO, a device) is never read, so never waited on, and never replaced.
TEST_F(HealthDriverTest, NeverWritesOverAStoreThatCannotBeReadWhole)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "health-unreadable";
    // Leftovers of an earlier run would make mkfifo fail, as it does not replace an existing name.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "a folder");
    struct Case {
        const char *name;
        std::filesystem::path file;
        std::string text;
        std::uintmax_t size; // grown to this size with zero bytes when larger than the text
    };
    // The first size is 16 MiB plus one byte, 16,777,217. Its text alone is a good store, so the
    // size is what sets the case apart. A size of 0 leaves the file as long as its text.
    const Case cases[] = {
        {"past its bound", folder / "large.json", R"({"VZBRRAK": "03"})", (std::uintmax_t(16) << 20) + 1},
        {"not a store", folder / "garbage.json", "{\"VZBRRAK\": ", 0},
        {"a folder", folder / "a folder", "", 0},
        {"in a folder that takes no file", folder / "missing" / "store.json", "", 0},
        {"a FIFO", folder / "fifo", "", 0},
        {"a device", folder / "null", "", 0},
    };
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    // A copy of the null device in the test's own folder: as the system's own, it reads as empty.
    const bool device = ::mknod((folder / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file == folder / "null" && !device) {
            std::printf("skipped: a device node needs root\n");
            continue;
        }
        health::control::reset();
        // Cases without text must not be opened here: opening the FIFO for writing would wait for
        // a reader, and the missing folder has to stay missing.
        if (!c.text.empty()) {
            std::ofstream(c.file, std::ios::binary) << c.text;
            if (c.size > c.text.size())
                std::filesystem::resize_file(c.file, c.size);
        }
        // The mark is taken before the driver starts, so a change made while loading shows up as
        // well as one made by the write.
        const std::string before = testsupport::fileMark(c.file.string());
        ::setenv(health::storeFileVariable, c.file.c_str(), 1);
        health::startDriver();
        EXPECT_EQ(request(health::writeVariableCode, writeRecord("VZBIPL", {1, 2}, 2)).status, 2u);
        // Status 1 shows that the refused write did not stay behind in memory either.
        EXPECT_EQ(request(health::readVariableCode, nameInput("VZBIPL")).status, 1u);
        EXPECT_EQ(testsupport::fileMark(c.file.string()), before) << "the store was written over";
        EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    }
    ::unsetenv(health::storeFileVariable);
    std::filesystem::remove_all(folder);
}

TEST(HealthStoreTest, KeepsOnlyWellFormedVariables)
{
    struct Case {
        const char *name;
        const char *text;
        std::optional<health::Variables> expected;
    };
    // Two digits make a byte, so this is 1025 bytes, one too many. The string has a name of its
    // own because the case below keeps just a pointer into it.
    const std::string tooLong = "{\"X\": \"" + std::string(2 * 1025, '0') + "\"}";
    // No value means that the text as a whole is not a JSON object. A bad entry costs only itself:
    // the number under "A" is dropped and "B" is kept, and an object left with no good entry gives
    // an empty set.
    const Case cases[] = {
        {"two variables", R"({"A": "00ff", "B": ""})", health::Variables{{"A", {0x00, 0xFF}}, {"B", {}}}},
        {"not an object", R"(["A"])", std::nullopt},
        {"not JSON", "{", std::nullopt},
        {"a number value", R"({"A": 1, "B": "01"})", health::Variables{{"B", {1}}}},
        {"longer than 1,024 bytes", tooLong.c_str(), health::Variables()},
        {"an empty name", R"({"": "01"})", health::Variables()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(health::readStoreText(c.text), c.expected);
        // Writing the variables out and reading them again must give the same set, including a
        // variable with no bytes.
        if (c.expected)
            EXPECT_EQ(health::readStoreText(health::storeText(*c.expected)), c.expected);
    }
}

} // namespace
