/*
 * Checks that field maps find their field in a controller reply and store it back without touching
 * anything else, both in the legacy layout and in the extended area of large controllers. For each
 * table row a patterned reply is built, the map reads it, inverts its bytes and stores them into a
 * fresh copy. The test then works out the expected reply byte by byte and compares the whole
 * payload, so a stray write fails as well. Further tests cover extended positions that do not fit,
 * element widths and maps built from another map.
 */
#include "commands/FieldMaps.h"
#include "commands/PhysicalDriveMap.h"
#include "ControllerLimits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Two controller shapes: one of the legacy layout and one beyond both thresholds.
constexpr uint16_t smallLogical = 32;
// 128 physical drives fill a 16-byte legacy bit map and 32 logical drives a 4-byte one, so the
// small shape is the largest that those legacy maps can hold.
constexpr uint16_t smallPhysical = 128;
constexpr uint16_t largeLogical = 64;
constexpr uint16_t largePhysical = 256;

// Replies carry their extended area behind the record, where the controller says it is.
constexpr uint32_t extendedGap = 8;
// Has to hold the gap plus the longest field in the table: 8 + 512 bytes for 256 two-byte entries.
// With less room that field would leave the reply and be neither read nor written.
constexpr uint32_t extendedRoom = 600;

struct Area {
    uint32_t offset;
    uint32_t size;
};

// What a field map did with a reply: the bytes it read, its element count, and the payload after
// it stored its inverted bytes back into a copy of the reply.
struct Observed {
    Bytes read;
    uint32_t count;
    Bytes stored;
};

template <class Record>
Common::copy_ptr<Record> payloadOf(const Bytes &bytes)
{
    auto *copy = new unsigned char[bytes.size()];
    // The payload gets the length of the bytes, not sizeof(Record), so the map sees how far the
    // reply really reaches, be it longer or shorter than the record.
    std::memcpy(copy, bytes.data(), bytes.size());
    return Common::copy_ptr<Record>(copy, static_cast<uint32_t>(bytes.size()));
}

template <class Record>
Bytes bytesOf(const Common::copy_ptr<Record> &payload)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(payload.get());
    return Bytes(bytes, bytes + payload.length());
}

template <class Map>
Observed observe(BMICDevice &controller, const Bytes &reply)
{
    using Record = std::remove_reference_t<decltype(*std::declval<typename Map::PayloadBuffer>())>;
    Map map(controller, payloadOf<Record>(reply));
    Observed observed{Bytes(map.Bytes(), map.Bytes() + map.ByteLength()), map.BitCount(), {}};
    // Inversion changes each byte whatever it held (0x01 becomes 0xFE, 0x00 becomes 0xFF), so a
    // byte that Store skips or misplaces shows up in the comparison.
    map.Invert();
    auto outgoing = payloadOf<Record>(reply);
    map.Store(outgoing);
    observed.stored = bytesOf(outgoing);
    return observed;
}

// A reply of the record's size plus room for an extended area: every byte non-zero and distinct
// from its neighbours, and the position field pointing just behind the record.
template <class Record>
Bytes replyFor(uint32_t positionOffset, uint8_t positionWidth)
{
    Bytes reply(sizeof(Record) + extendedRoom);
    for (size_t i = 0; i < reply.size(); ++i) {
        // Values run from 1 to 251 and then repeat. That period shares no factor with the usual
        // field sizes, so a read that is 256 bytes off still differs: offset 0 holds 1, offset 256
        // holds 6.
        reply[i] = static_cast<unsigned char>(i % 251 + 1);
    }
    const uint64_t position = sizeof(Record) + extendedGap;
    for (unsigned i = 0; i < positionWidth; ++i) {
        // Low byte first: behind a 512-byte record the position is 520, or 0x0208, stored as 08
        // 02.
        reply[positionOffset + i] = static_cast<unsigned char>(position >> (8 * i));
    }
    return reply;
}

// One row of the table. The two std::function members hide the map and record types, so a single
// loop can run rows of different types.
struct Case {
    const char *name;
    bool large;
    std::function<Bytes()> reply;
    std::function<Observed(BMICDevice &, const Bytes &)> observe;
    bool extended;         // the field is read from the extended area
    uint32_t legacyOffset; // where it is read otherwise
    // Length counts bytes and count elements: 16 bytes for 128 drives are a bit map, 512 bytes for
    // 256 drives are two-byte words. Both are 0 where the legacy layout has no place for the
    // field.
    uint32_t length;
    uint32_t count;
    // Legacy fields that the store zeroes because the one it writes replaces them. Drive
    // assignment on a large controller has two, the 4-byte map at 46 and the 16-byte map at 98.
    std::vector<Area> cleared;
    std::vector<Area> alsoWritten; // a second place the store writes to
};

// Map and Record must belong together: the reply is laid out for Record, while observe derives its
// own record type from Map.
template <class Map, class Record>
Case row(const char *name, bool large, uint32_t positionOffset, uint8_t positionWidth, bool extended,
         uint32_t legacyOffset, uint32_t length, uint32_t count, std::vector<Area> cleared,
         std::vector<Area> alsoWritten = {})
{
    return Case{name,
                large,
                [=] { return replyFor<Record>(positionOffset, positionWidth); },
                observe<Map>,
                extended,
                legacyOffset,
                length,
                count,
                std::move(cleared),
                std::move(alsoWritten)};
}

constexpr uint32_t behind(size_t recordSize)
{
    return static_cast<uint32_t>(recordSize + extendedGap);
}

// Rows come in pairs, small then large. After the name and the size flag come the offset and width
// of the position field, whether the extended area is used, the legacy offset, length, count and
// the cleared areas. Large rows give 0 as legacy offset because it is not used there, whereas a 0
// in a small row with a length is a real offset.
std::vector<Case> cases()
{
    // A legacy payload that carries an extended area gets the maintenance flags there too.
    const uint32_t mo = behind(sizeof(_MAINTENANCE_OPERATION));
    // clang-format off
    return {
        row<DriveAssignmentMap, _LOGICAL_DRIVE_CONFIG>("drive assignment, small", false, 250, 2, false, 98, 16, 128, {{46, 4}}),
        row<DriveAssignmentMap, _LOGICAL_DRIVE_CONFIG>("drive assignment, large", true, 250, 2, true, 0, 32, 256, {{46, 4}, {98, 16}}),
        row<SpareAssignmentMap, _LOGICAL_DRIVE_CONFIG>("spare assignment, small", false, 252, 2, false, 114, 16, 128, {{52, 4}}),
        row<SpareAssignmentMap, _LOGICAL_DRIVE_CONFIG>("spare assignment, large", true, 252, 2, true, 0, 32, 256, {{52, 4}, {114, 16}}),
        row<ActiveSpareMap, _LOGICAL_DRIVE_STATUS>("active spares, small", false, 1008, 2, false, 827, 16, 128, {{494, 4}}),
        row<ActiveSpareMap, _LOGICAL_DRIVE_STATUS>("active spares, large", true, 1008, 2, true, 0, 32, 256, {{494, 4}, {827, 16}}),
        row<DriveFailureMap, _LOGICAL_DRIVE_STATUS>("failed drives, small", false, 1004, 2, false, 539, 16, 128, {{1, 4}}),
        row<DriveFailureMap, _LOGICAL_DRIVE_STATUS>("failed drives, large", true, 1004, 2, true, 0, 32, 256, {{1, 4}, {539, 16}}),
        row<BusMap, _SENSE_BUS_PARAMETERS>("bus map, small", false, 407, 2, false, 232, 16, 128, {{200, 4}}),
        row<BusMap, _SENSE_BUS_PARAMETERS>("bus map, large", true, 407, 2, true, 0, 32, 256, {{200, 4}, {232, 16}}),
        row<DrivePresentMap, _IDENTIFY_CONTROLLER>("drives present, small", false, 162, 2, false, 54, 16, 128, {{18, 4}}),
        row<DrivePresentMap, _IDENTIFY_CONTROLLER>("drives present, large", true, 162, 2, true, 0, 32, 256, {{18, 4}, {54, 16}}),
        row<NonDiskMap, _IDENTIFY_CONTROLLER>("non-disk devices, small", false, 166, 2, false, 86, 16, 128, {{31, 4}}),
        row<NonDiskMap, _IDENTIFY_CONTROLLER>("non-disk devices, large", true, 166, 2, true, 0, 32, 256, {{31, 4}, {86, 16}}),
        row<ExternalDriveMap, _IDENTIFY_CONTROLLER>("external drives, small", false, 164, 2, false, 70, 16, 128, {{22, 4}}),
        row<ExternalDriveMap, _IDENTIFY_CONTROLLER>("external drives, large", true, 164, 2, true, 0, 32, 256, {{22, 4}, {70, 16}}),
        row<CacheDisabledMap, _CACHE_CONFIG_STATUS>("cache disabled, small", false, 9, 2, false, 0, 4, 32, {}),
        row<CacheDisabledMap, _CACHE_CONFIG_STATUS>("cache disabled, large", true, 9, 2, true, 0, 8, 64, {{0, 4}}),
        row<CurrentLunOwnershipMap, _REDUNDANT_CONTROLLER_PARAMETERS>("current LUN ownership, small", false, 136, 2, false, 124, 4, 32, {}),
        row<CurrentLunOwnershipMap, _REDUNDANT_CONTROLLER_PARAMETERS>("current LUN ownership, large", true, 136, 2, true, 0, 8, 64, {{124, 4}}),
        row<PreferredLunOwnershipMap, _REDUNDANT_CONTROLLER_PARAMETERS>("preferred LUN ownership, small", false, 138, 2, false, 128, 4, 32, {}),
        row<PreferredLunOwnershipMap, _REDUNDANT_CONTROLLER_PARAMETERS>("preferred LUN ownership, large", true, 138, 2, true, 0, 8, 64, {{128, 4}}),
        row<DriveRebuildPercentages, _LOGICAL_DRIVE_STATUS>("rebuild percentages, small", false, 1016, 2, false, 0, 0, 0, {}),
        row<DriveRebuildPercentages, _LOGICAL_DRIVE_STATUS>("rebuild percentages, large", true, 1016, 2, true, 0, 256, 256, {}),
        row<SurfaceAnalysisStatuses, _SURFACE_STATUS>("surface-analysis status, small", false, 1394, 4, false, 1230, 32, 32, {}),
        row<SurfaceAnalysisStatuses, _SURFACE_STATUS>("surface-analysis status, large", true, 1394, 4, true, 0, 128, 64, {{1230, 32}}),
        row<SurfaceAnalysisPassTimes, _SURFACE_STATUS>("pass times, small", false, 1398, 4, false, 270, 128, 32, {}),
        row<SurfaceAnalysisPassTimes, _SURFACE_STATUS>("pass times, large", true, 1398, 4, true, 0, 256, 64, {{270, 128}}),
        row<SurfaceAnalysisPassCounts, _SURFACE_STATUS>("pass counts, small", false, 1402, 4, false, 398, 128, 32, {}),
        row<SurfaceAnalysisPassCounts, _SURFACE_STATUS>("pass counts, large", true, 1402, 4, true, 0, 256, 64, {{398, 128}}),
        row<BlocksReassigned, _SURFACE_STATUS>("blocks reassigned, small", false, 1410, 4, false, 590, 128, 32, {}),
        row<BlocksReassigned, _SURFACE_STATUS>("blocks reassigned, large", true, 1410, 4, true, 0, 256, 64, {{590, 128}}),
        row<SpareToReplaceList, _LOGICAL_DRIVE_STATUS>("spare to replace, small", false, 1012, 2, false, 843, 128, 128, {{499, 32}}),
        row<SpareToReplaceList, _LOGICAL_DRIVE_STATUS>("spare to replace, large", true, 1012, 2, true, 0, 512, 256, {{499, 32}, {843, 128}}),
        row<LogicalDriveEraseStates, _ERASE_STATE>("logical-drive erase states, small", false, 4, 4, false, 0, 0, 0, {}),
        row<LogicalDriveEraseStates, _ERASE_STATE>("logical-drive erase states, large", true, 4, 4, true, 0, 128, 64, {}),
        row<PhysicalDriveEraseStates, _ERASE_STATE>("physical-drive erase states, small", false, 0, 4, false, 0, 0, 0, {}),
        row<PhysicalDriveEraseStates, _ERASE_STATE>("physical-drive erase states, large", true, 0, 4, true, 0, 512, 256, {}),
        row<MaintenanceFlags, _MAINTENANCE_OPERATION>("maintenance flags, small", false, 264, 2, false, 8, 128, 128, {}, {{mo, 128}}),
        row<MaintenanceFlags, _MAINTENANCE_OPERATION>("maintenance flags, large", true, 264, 2, true, 0, 256, 256, {{8, 256}}),
        row<UnitNumbers, _REORDER_LOGICAL_DRIVES>("unit numbers, small", false, 32, 2, false, 0, 32, 32, {}),
        row<UnitNumbers, _REORDER_LOGICAL_DRIVES>("unit numbers, large", true, 32, 2, true, 0, 128, 64, {{0, 32}}),
    };
    // clang-format on
}

TEST(FieldMapTest, EveryFieldMapReadsAndStoresItsLayoutOnSmallAndLargeControllers)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        ControllerLimits controller(c.large ? largeLogical : smallLogical, c.large ? largePhysical : smallPhysical);
        const Bytes reply = c.reply();
        const Observed observed = c.observe(controller, reply);
        // Works back from the reply's end to the position that replyFor wrote: 1112 - 600 + 8 =
        // 520 for a 512-byte record.
        const uint32_t at = c.extended ? (reply.size() - extendedRoom + extendedGap) : c.legacyOffset;

        // The code below indexes the read bytes up to the expected length, so a wrong size ends
        // the test here and the remaining rows do not run.
        ASSERT_EQ(observed.read.size(), c.length);
        EXPECT_EQ(observed.count, c.count);
        EXPECT_EQ(observed.read, Bytes(reply.begin() + at, reply.begin() + at + c.length));

        // Starting from the reply means that a byte not listed as cleared or written has to stay
        // as it was, the position field included.
        Bytes expected = reply;
        for (const Area &area : c.cleared) {
            std::fill_n(expected.begin() + area.offset, area.size, 0);
        }
        std::vector<Area> written = c.alsoWritten;
        written.push_back({at, c.length});
        for (const Area &area : written) {
            for (uint32_t i = 0; i < area.size; ++i) {
                expected[area.offset + i] = static_cast<unsigned char>(~observed.read[i]);
            }
        }
        EXPECT_EQ(observed.stored, expected);
    }
}

} // namespace

namespace {

// A reply whose position field holds the given value, of the given total length.
template <class Record>
Bytes replyWithPosition(uint32_t positionOffset, uint8_t positionWidth, uint64_t position, size_t length)
{
    Bytes reply = replyFor<Record>(positionOffset, positionWidth);
    reply.resize(length, 0x5A);
    // The reply already has its final length here, so a position field may be cut off: with length
    // 163 and a two-byte field at 162, only the low byte is written.
    for (unsigned i = 0; i < positionWidth && positionOffset + i < length; ++i) {
        reply[positionOffset + i] = static_cast<unsigned char>(position >> (8 * i));
    }
    return reply;
}

// An extended area counts only if the whole map fits into the reply. Otherwise the map reads as
// zeros and the store leaves the bytes at that position alone, but it still clears the legacy
// fields at 18 and 54.
TEST(FieldMapTest, AnExtendedPositionThatIsZeroOrLeavesTheReplyIsNeitherReadNorWritten)
{
    constexpr size_t replyLength = 600;
    constexpr uint32_t mapLength = 32; // 256 physical drives
    struct Case {
        const char *name;
        uint64_t position;
        size_t length;
        bool inside;
    };
    // In 600 bytes, 568 is the last position that fits a 32-byte map, ending exactly at 600, while
    // 569 would end at 601. In the 163-byte reply a map at 100 would fit, but the position field
    // at 162 has only its first byte inside the reply, so the position is not used.
    const Case cases[] = {
        {"position 0: no extended area", 0, replyLength, false},
        {"field ends at the reply's end", replyLength - mapLength, replyLength, true},
        {"field ends one byte beyond", replyLength - mapLength + 1, replyLength, false},
        {"position far beyond", 0xFFFF, replyLength, false},
        {"position field itself beyond a short reply", 100, 163, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerLimits controller(largeLogical, largePhysical);
        const Bytes reply = replyWithPosition<_IDENTIFY_CONTROLLER>(162, 2, c.position, c.length);
        const Observed observed = observe<DrivePresentMap>(controller, reply);
        ASSERT_EQ(observed.read.size(), mapLength);

        Bytes expected = reply;
        std::fill_n(expected.begin() + 18, 4, 0);
        std::fill_n(expected.begin() + 54, 16, 0);
        if (c.inside) {
            EXPECT_EQ(observed.read, Bytes(reply.begin() + c.position, reply.begin() + c.position + mapLength));
            for (uint32_t i = 0; i < mapLength; ++i) {
                expected[c.position + i] = static_cast<unsigned char>(~observed.read[i]);
            }
        } else {
            // The inverted zeros would be 0xFF bytes, so a store that wrote them after all would
            // fail the comparison below.
            EXPECT_EQ(observed.read, Bytes(mapLength, 0));
        }
        EXPECT_EQ(observed.stored, expected) << "only the superseded legacy fields change";
    }
}

TEST(FieldMapTest, MaintenanceFlagsInALegacyPayloadIgnoreAnExtendedPositionOutsideIt)
{
    ControllerLimits controller(smallLogical, 100);
    const size_t length = sizeof(_MAINTENANCE_OPERATION);
    // The position itself lies inside the reply, but one byte for each of 100 drives would run 50
    // bytes past the end. The second copy of the flags is therefore left out and only the legacy
    // flags at 8 to 107 change.
    const Bytes reply = replyWithPosition<_MAINTENANCE_OPERATION>(264, 2, length - 50, length);
    const Observed observed = observe<MaintenanceFlags>(controller, reply);

    ASSERT_EQ(observed.read, Bytes(reply.begin() + 8, reply.begin() + 108));
    Bytes expected = reply;
    for (uint32_t i = 0; i < 100; ++i) {
        expected[8 + i] = static_cast<unsigned char>(~observed.read[i]);
    }
    EXPECT_EQ(observed.stored, expected) << "100 flags do not fit 50 bytes before the end";
}

TEST(FieldMapTest, MaintenanceFlagsInAnExtendedPayloadWithoutAnAreaOnlyClearTheLegacyFlags)
{
    // 300 physical drives call for the extended layout, and 1024 bytes would have room for it, so
    // it is the position of 0 that rules the area out.
    ControllerLimits controller(smallLogical, 300);
    const Bytes reply = replyWithPosition<_MAINTENANCE_OPERATION>(264, 2, 0, 1024);
    const Observed observed = observe<MaintenanceFlags>(controller, reply);

    EXPECT_EQ(observed.read, Bytes(300, 0));
    Bytes expected = reply;
    // The legacy flags end at 264, right where the position field starts, and that field must
    // survive the clearing.
    std::fill_n(expected.begin() + 8, 256, 0);
    EXPECT_EQ(observed.stored, expected);
}

TEST(FieldMapTest, ElementsReadAsTheLayoutsElementTypeAndStayWithinTheArray)
{
    struct Case {
        const char *name;
        uint16_t maxLogical;
        Common::Any third;
    };
    const Case cases[] = {
        {"legacy bytes", smallLogical, Common::Any(static_cast<unsigned char>(0x33))},
        {"extended words", largeLogical, Common::Any(static_cast<unsigned short>(0x4433))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerLimits controller(c.maxLogical, smallPhysical);
        Common::copy_ptr<_SURFACE_STATUS> payload;
        auto *bytes = reinterpret_cast<unsigned char *>(payload.get());
        bytes[1230 + 3] = 0x33; // legacy element 3
        // Lies inside the record: 64 two-byte elements from 1100 end at 1228, just short of the
        // legacy statuses at 1230, so the two layouts do not overlap.
        const uint32_t extended = 1100;
        // 1100 is 0x044C, giving the bytes 4C and 04. The field is four bytes wide, so its upper
        // two must already be zero in the new payload.
        bytes[1394] = extended & 0xFF;
        bytes[1395] = extended >> 8;
        bytes[extended + 6] = 0x33; // extended element 3, little-endian
        bytes[extended + 7] = 0x44;

        SurfaceAnalysisStatuses statuses(controller, payload);
        // The payload carries both layouts and the controller decides which one is read: the byte
        // 0x33 at 1233, or 33 44 at 1106 as the word 0x4433.
        EXPECT_TRUE(statuses[3] == c.third);
        const uint32_t count = statuses.BitCount();
        // The count is the first index past the end, 32 or 64. A write there has to be dropped.
        statuses.Set(count, 0x7777);
        EXPECT_EQ(statuses[count].toString(), "0") << "nothing lies beyond the array";
        // A legacy byte keeps only 0x02 of this value, while an extended word is stored as 02 01,
        // so the first byte is the same in both layouts.
        statuses.Set(0, 0x0102);
        statuses.Store(payload);
        EXPECT_EQ(bytes[c.maxLogical > 32 ? extended : 1230], 0x02) << "the low byte first";
    }
}

TEST(FieldMapTest, AFieldMapBuiltFromAnotherMapTakesTheLayoutsLength)
{
    ControllerLimits controller(largeLogical, largePhysical);
    PhysicalDriveMap chosen(controller);
    // Drive 200 sits in byte 25, beyond the 16 bytes of a legacy map, so it survives only if the
    // full 32 bytes are taken over.
    chosen.SetBit(200, true);
    const DriveAssignmentMap assignment(controller, chosen);
    EXPECT_EQ(assignment.ByteLength(), 32u);
    EXPECT_TRUE(assignment.IsSet(200));

    const PhysicalDriveMap tooShort(8u);
    const DriveAssignmentMap padded(controller, tooShort);
    EXPECT_EQ(padded.ByteLength(), 32u) << "a map of another controller never reaches past it";
}

} // namespace
