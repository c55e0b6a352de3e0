/*
 * Checks the layer below the boot operations: the controller order table, the IPL order, the reads
 * of ROM variables and system firmware they rest on, and the setting for a reserved subsystem id.
 * The tests place raw bytes in simulated ROM variables or firmware memory, call one function and
 * compare its answer with the bytes and write counts that result. Tables are cached after a
 * successful read, so a case has to go through romHolds to be seen. Tests that need the driver
 * missing at first do not use the fixture, because its setup switches the driver on.
 */
#include "tests/operations/settings/BootScene.h"

#include "operations/settings/BootTablesReset.h"
#include "operations/settings/BootVocabulary.h"
#include "operations/settings/ControllerOrderTable.h"
#include "operations/settings/IplOrder.h"
#include "operations/settings/ReservedSubsystemId.h"
#include "operations/settings/SystemRomVariables.h"

#include "platform/firmware/FirmwareControl.h"
#include "platform/firmware/IplImageBuilder.h"
#include "platform/health/HealthControl.h"
#include "platform/kernel/SystemControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace BootScene;
using Collection::ControllerOrderTable;

// Record i of a table: subsystem id 0x1000 + i in slot i.
Bytes numbered(int i)
{
    return record(0x1000 + i, static_cast<std::uint8_t>(i));
}

// The records are numbered from 0, so a table of three holds 0, 1 and 2, and numbered(7) is
// certain to be missing from it.
std::vector<Bytes> numberedRecords(int count)
{
    std::vector<Bytes> list;
    for (int i = 0; i < count; ++i)
        list.push_back(numbered(i));
    return list;
}

// The id that the fixture's setting 0e11 stands for: the four hex digits form the upper half and
// the lower half is 0xFFFF.
constexpr std::uint32_t reservedId = 0x0E11FFFF;

class BootOrderTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv(Collection::kReservedBootVendorVariable, "0e11", 1);
        health::control::setPresent(true);
    }
    // The environment belongs to the whole process, so the setting is taken back to keep it from
    // reaching other tests.
    void TearDown() override { ::unsetenv(Collection::kReservedBootVendorVariable); }
};

// Without the driver the order is not read, so no record is first and the table stays unloaded;
// a driver that appears later is found by the next call, and the order is read then.
TEST(BootOrderTablesAbsentDriverTest, AnswersNoRecordFirstAndLooksForTheDriverAgain)
{
    EXPECT_FALSE(Collection::IsHealthDriverPresent());
    // Slot 0 with id 0 is what a zeroed buffer would match, so this pair would show a failed read
    // taken for a table.
    EXPECT_FALSE(ControllerOrderTable::IsFirst(0, 0)) << "a read that failed is no table of zeros";
    EXPECT_FALSE(ControllerOrderTable::IsFirst(3, 0x12345678));
    unsigned char buffer[4] = {9, 9, 9, 9};
    std::uint32_t length = 4;
    EXPECT_FALSE(Collection::ReadEnvironmentVariable("VZBORD", buffer, length));
    // A failed read leaves the length as the caller gave it, so the length alone cannot tell
    // whether anything was read.
    EXPECT_EQ(length, 4u);
    EXPECT_FALSE(Collection::WriteEnvironmentVariable("VZBORD", buffer, length));
    // Taken after the failed attempts, so that a higher count can only come from opening the
    // driver once more.
    const std::uint32_t opens = health::control::counts().opens;
    health::control::setPresent(true);
    health::control::setVariable("VZBORD", record(0x12345678, 3));
    EXPECT_TRUE(Collection::IsHealthDriverPresent()) << "looked for again";
    EXPECT_GT(health::control::counts().opens, opens);
    // The earlier calls found no record first and left nothing cached, so the order is read now
    // and record 3 is seen.
    EXPECT_TRUE(ControllerOrderTable::IsFirst(3, 0x12345678));
}

TEST_F(BootOrderTablesTest, ReordersAppendsAndRefusesAsTheRomTableAllows)
{
    enum class Action { MoveToFront, Append };
    struct Case {
        const char *name;
        std::optional<Bytes> rom;
        Action action;
        Bytes target; // a record: the one to move, or the one to append
        int answer;   // MoveToFront: 1 true, 0 false; Append: the index
        std::optional<Bytes> after;
        std::uint32_t writes;
    };
    const Bytes reserved = record(reservedId, 9);
    const std::vector<Bytes> full = numberedRecords(32);
    // Record 31 goes to the front and the others move back by one: 31, 0, 1 and so on to 30. The
    // table stays at 32 records.
    std::vector<Bytes> lastFirst = full;
    lastFirst.insert(lastFirst.begin(), lastFirst.back());
    lastFirst.pop_back();
    // 31 whole records and two bytes that do not make another one.
    Bytes ragged = joined(numberedRecords(31));
    ragged.push_back(0xAA);
    ragged.push_back(0xBB);
    // With the reserved record in place 2, both results equal a plain move followed by a swap of
    // places 2 and 3. Moving record 3 gives 3, 0, reserved, 2 and then 3, reserved, 0, 2. Moving
    // the reserved record itself gives reserved, 0, 2, 3 and then reserved, 2, 0, 3. An appended
    // record is stored with flag 1, and 0xFFFF instead of an index means that the table is full.
    // In the ragged table the new record takes index 31 and replaces the two stray bytes.
    const Case cases[] = {
        {"already first: no write", joined(numberedRecords(3)), Action::MoveToFront, numbered(0), 1,
         joined(numberedRecords(3)), 0},
        {"not in the table: no write", joined(numberedRecords(3)), Action::MoveToFront, numbered(7), 0,
         joined(numberedRecords(3)), 0},
        {"a plain move", joined(numberedRecords(3)), Action::MoveToFront, numbered(2), 1,
         joined({numbered(2), numbered(0), numbered(1)}), 1},
        {"the reserved record keeps place 2", joined({numbered(0), reserved, numbered(2), numbered(3)}),
         Action::MoveToFront, numbered(3), 1, joined({numbered(3), reserved, numbered(0), numbered(2)}), 1},
        {"moving the reserved record still swaps", joined({numbered(0), reserved, numbered(2), numbered(3)}),
         Action::MoveToFront, reserved, 1, joined({reserved, numbered(2), numbered(0), numbered(3)}), 1},
        {"record 31 of a full table keeps all 32", joined(full), Action::MoveToFront, numbered(31), 1,
         joined(lastFirst), 1},
        {"no variable: a new table at index 0", std::nullopt, Action::Append, record(0x40800E11, 3, 5, 1), 0,
         record(0x40800E11, 3, 5, 1, 1), 1},
        {"append behind two records", joined(numberedRecords(2)), Action::Append, record(0x40800E11, 3, 5, 1), 2,
         joined({numbered(0), numbered(1), record(0x40800E11, 3, 5, 1, 1)}), 1},
        {"full table: refused", joined(full), Action::Append, record(0x40800E11, 3), 0xFFFF, joined(full), 0},
        {"a ragged length counts whole records only", ragged, Action::Append, record(0x40800E11, 3), 31,
         joined({joined(numberedRecords(31)), record(0x40800E11, 3, 0, 0, 1)}), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        romHolds("VZBORD", c.rom);
        const std::uint32_t writesBefore = health::control::counts().writes;
        // A record starts with the id, highest byte first, followed by slot, bus and function in
        // bytes 4 to 6. For 0x40800E11 the first bytes are 40, 80, 0E and 11.
        const std::uint32_t id = c.target[0] << 24 | c.target[1] << 16 | c.target[2] << 8 | c.target[3];
        if (c.action == Action::MoveToFront) {
            // Loads the bytes of this case first, since both actions work on the loaded table.
            ControllerOrderTable::Load();
            EXPECT_EQ(ControllerOrderTable::MoveToFront(c.target[4], id), c.answer == 1);
        } else {
            ControllerOrderTable::Load();
            EXPECT_EQ(ControllerOrderTable::Append(id, c.target[4], c.target[5], c.target[6]), c.answer);
        }
        // The bytes are checked after refusals as well: a move that finds nothing and an append to
        // a full table must leave the variable alone.
        EXPECT_EQ(health::control::variable("VZBORD"), c.after);
        EXPECT_EQ(health::control::counts().writes - writesBefore, c.writes);
    }
}

TEST_F(BootOrderTablesTest, NamesTheFirstRecordAndFindsOnlyFromTheCachedRead)
{
    romHolds("VZBORD", joined({record(0xFFFFFFFF, 12), numbered(1)}));
    Common::string text;
    EXPECT_EQ(ControllerOrderTable::FirstKeyText(text), 0xFFFFFFFFu);
    // The key is returned as an unsigned number but written out as a signed one, so 0xFFFFFFFF
    // reads as -1.
    EXPECT_STREQ(text.c_str(), "-1");
    EXPECT_EQ(ControllerOrderTable::Find(1, 0x1001), 1);
    const std::uint32_t reads = health::control::counts().reads;
    // Set directly and not through romHolds, so the cached table stays. Record 12 is no longer in
    // the variable but still counts as the first.
    health::control::setVariable("VZBORD", joined({numbered(1)}));
    EXPECT_TRUE(ControllerOrderTable::IsFirst(12, 0xFFFFFFFF)) << "another program's change is not seen";
    // An equal count proves that the answer came from memory and not from another read that
    // happened to agree.
    EXPECT_EQ(health::control::counts().reads, reads);
}

TEST_F(BootOrderTablesTest, ListsAndMovesBootDevicesByTheRomsIplTable)
{
    // The order variable holds indexes into this list, so 2, 0, 1 is the network, then the disk,
    // then the CD-ROM. An index of 0xFF ends the list.
    const std::vector<firmware::IplDevice> hdCdromNet = {{0x0102, "disk"}, {0x0003, "cd"}, {0x0080, "net"}};
    const Bytes order = {2, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    struct Case {
        const char *name;
        std::optional<Bytes> image;
        Bytes rom;
        std::vector<std::string> names;
        const char *moved;
        bool answer;
        Bytes after;
    };
    const auto hd = ATTR_VALUE_BOOT_DEVICE_ORDER_HD;
    const auto cd = ATTR_VALUE_BOOT_DEVICE_ORDER_CDROM;
    const auto pxe = ATTR_VALUE_BOOT_DEVICE_ORDER_PXE;
    // With two disks the order 1, 2, 0 reads as network, second disk, first disk. Moving the hard
    // disk takes the one that comes first in the order, index 2, which gives 2, 1, 0. In the table
    // of two entries the index 9 falls back to the last one, the CD-ROM, but the variable keeps
    // the 9 when it is rewritten. A type without a name is listed as an empty string and can be
    // moved by it.
    const Case cases[] = {
        {"CDROM first",
         firmware::imageWithIplTable(0x1234, hdCdromNet),
         order,
         {pxe, hd, cd},
         cd,
         true,
         {1, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"a name not in the order",
         firmware::imageWithIplTable(0x1234, hdCdromNet),
         order,
         {pxe, hd, cd},
         ATTR_VALUE_BOOT_DEVICE_ORDER_USB,
         false,
         order},
        {"two disks: the first moves",
         firmware::imageWithIplTable(0, {{0x0102, "a"}, {0x0080, "n"}, {0x0002, "b"}}),
         {1, 2, 0, 0xFF},
         {pxe, hd, hd},
         hd,
         true,
         {2, 1, 0, 0xFF}},
        {"a place past the table is the last entry, an unlisted type has no name",
         firmware::imageWithIplTable(16, {{0x0007, "x"}, {0x0003, "cd"}}),
         {9, 0, 0xFF},
         {cd, ""},
         "",
         true,
         {0, 9, 0xFF}},
        {"$IPL in the last four bytes: no entries",
         firmware::imageWithIplTable(0xFFFC, hdCdromNet),
         {0, 0xFF},
         {""},
         hd,
         false,
         {0, 0xFF}},
        {"no firmware table: the order is not loaded", std::nullopt, {0, 0xFF}, {}, hd, false, {0, 0xFF}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case without an image resets the firmware, or it would still find the table of the
        // case before.
        if (c.image)
            firmware::control::setLowMemoryImage(*c.image);
        else
            firmware::control::reset();
        romHolds("VZBIPL", c.rom);
        std::vector<std::string> names;
        // Listed before the move, so the names show the order as the ROM held it.
        for (const Common::string &name : Collection::IplOrder::ListNames())
            names.push_back(name.c_str());
        EXPECT_EQ(names, c.names);
        // A move that finds no such name answers false, and the check below then expects the old
        // bytes.
        EXPECT_EQ(Collection::IplOrder::MoveToFront(c.moved), c.answer);
        EXPECT_EQ(health::control::variable("VZBIPL"), c.after);
    }
}

TEST_F(BootOrderTablesTest, ReadsFirmwareOnlyWithinItsRangeAndThroughTheSystemsFunction)
{
    firmware::control::setLowMemoryImage(firmware::imageWithIplTable(0, {{0x0102, "disk"}}));
    struct Case {
        const char *name;
        std::uint64_t address;
        std::uint32_t length;
        bool answer;
    };
    // The range is 0xE0000 to 0xFFFFF, 0x20000 bytes in all. Two bytes from 0xDFFFF start too
    // early, and two from 0xFFFFF end one byte too late. In 32 bits 0xF0000 + 0xFFFFFFFF wraps to
    // 0xEFFFF, an end that looks as if it were inside, so a plain comparison of the sum would let
    // it through.
    const Case cases[] = {
        {"the ROM's 64 KiB", 0xF0000, 0x10000, true},
        {"the whole range", 0xE0000, 0x20000, true},
        {"below the range", 0xDFFFF, 2, false},
        {"past the end", 0xFFFFF, 2, false},
        {"a length that wraps", 0xF0000, 0xFFFFFFFF, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The wrapping case gets one byte instead of 4 GiB, which is enough because the call has
        // to refuse before it touches the buffer.
        std::vector<unsigned char> buffer(c.length == 0xFFFFFFFF ? 1 : c.length);
        EXPECT_EQ(Collection::ReadSystemFirmware(c.address, buffer.data(), c.length), c.answer);
    }
    // Only 1000 bytes are there, so even a read of four bytes that lie within them fails.
    firmware::control::setLowMemoryImage(Bytes(1000, 0));
    std::vector<unsigned char> buffer(4);
    EXPECT_FALSE(Collection::ReadSystemFirmware(0xF0000, buffer.data(), 4)) << "a short answer";
}

// The system's function is looked up on the first read, which two discovery threads may make at
// once.
TEST(BootOrderTablesFirmwareTest, TwoFirstReadsOnTwoThreadsBothFindTheSystemsFunction)
{
    firmware::control::setLowMemoryImage(firmware::imageWithIplTable(0, {{0x0102, "disk"}}));
    bool otherRead = false;
    // The result is only stored here and checked on the main thread after the join, which also
    // makes the plain bool safe to read.
    std::thread other([&otherRead] {
        std::vector<unsigned char> buffer(4);
        otherRead = Collection::ReadSystemFirmware(0xF0000, buffer.data(), 4);
    });
    std::vector<unsigned char> buffer(4);
    EXPECT_TRUE(Collection::ReadSystemFirmware(0xF0000, buffer.data(), 4));
    other.join();
    EXPECT_TRUE(otherRead);
}

TEST(BootOrderTablesFirmwareTest, NeedsTheSystemsFirmwareFunction)
{
    // Removed before the first read of this test, as the lookup happens then. The image is valid,
    // so the missing function is the only reason for the read to fail.
    kernel::control::removeSystemFunction(u"kernel32.dll", "GetSystemFirmwareTable");
    firmware::control::setLowMemoryImage(firmware::imageWithIplTable(0, {{0x0102, "disk"}}));
    std::vector<unsigned char> buffer(4);
    EXPECT_FALSE(Collection::ReadSystemFirmware(0xF0000, buffer.data(), 4));
}

TEST(ReservedSubsystemIdTest, IsASettingWithNoDefault)
{
    struct Case {
        const char *setting;
        std::optional<std::uint32_t> id;
    };
    // One to four hex digits are taken in either case and shifted into the upper half: 1 gives
    // 0x0001 and then 0xFFFF. Five digits do not fit into 16 bits, and a 0x prefix is refused. An
    // empty setting counts as none.
    const Case cases[] = {
        {nullptr, std::nullopt}, {"", std::nullopt},      {"0E11", 0x0E11FFFF},
        {"1", 0x0001FFFF},       {"10E11", std::nullopt}, {"0x11", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting == nullptr ? "(unset)" : c.setting);
        // An unset variable needs its own branch, because setenv takes a string and the case
        // before may have left one.
        if (c.setting == nullptr)
            ::unsetenv(Collection::kReservedBootVendorVariable);
        else
            ::setenv(Collection::kReservedBootVendorVariable, c.setting, 1);
        EXPECT_EQ(Collection::ReservedSubsystemId(), c.id);
    }
}

} // namespace
