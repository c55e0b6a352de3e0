/*
 * Checks which bytes of a payload the byte order converters change. A table pairs each converter
 * with its payload size and the spans it must turn; the cases fill a buffer with numbered bytes,
 * convert it in place and compare it with a copy whose spans were reversed independently.
 * ForcedByteSwap makes the converters swap on a host that needs no swap, and the last case checks
 * that without it they leave the bytes as they are. A converter is covered once it has a row in
 * the table.
 */
#include "commands/payloads/Payloads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Numbers that a converter turns: `count` elements of `width` bytes, `stride` bytes apart.
struct Span {
    // {16, 4, 20, 20} stands for 20 numbers of 4 bytes at 16, 36 and so on up to 396. The defaults
    // make {1, 2} a single 2-byte number at offset 1. With a count above 1 the stride must be
    // given, or the same bytes would be reversed repeatedly.
    size_t offset;
    size_t width;
    size_t count = 1;
    size_t stride = 0;
};

struct ConverterCase {
    const char *name;
    void (*convert)(void *, bool);
    // The converter is given no length, so the buffer must cover every offset it touches. Where no
    // record type supplies the size, the table states a plain number such as 2048.
    size_t size;
    // The list is complete: a byte outside the spans must come back unchanged, so a number left
    // out here fails the case just like one that the converter misses. An empty list means that
    // nothing may change.
    std::vector<Span> converted;
};

// The numbers that each record's converter must turn, as the payload tables mark them: a "yes" is
// one number, a nested record contributes the numbers that its enclosing record converts.
const ConverterCase converterCases[] = {
    {"PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG",
     convertParallelScsiPhysicalDriveErrorLogByteOrder,
     sizeof(_PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG),
     {{1, 2}, {4, 4}, {16, 4, 20, 20}, {20, 4, 20, 20}, {24, 2, 20, 20}, {408, 4}}},
    {"SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG",
     convertSerialScsiPhysicalDriveErrorLogByteOrder,
     sizeof(_SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG),
     {{1, 2}, {4, 4}, {16, 4, 64, 20}, {20, 4, 64, 20}, {24, 2, 64, 20}, {1288, 4}}},
    {"SENSE_MNP_STATISTICS",
     convertSenseMnpStatisticsByteOrder,
     sizeof(_SENSE_MNP_STATISTICS),
     {{68, 4},  {72, 8},  {80, 4},  {84, 4},  {88, 8},  {96, 8},  {104, 4}, {108, 4}, {112, 8}, {120, 8},
      {128, 4}, {132, 2}, {134, 2}, {136, 2}, {138, 2}, {140, 2}, {142, 4}, {146, 4}, {150, 2}, {152, 2},
      {154, 2}, {156, 2}, {158, 2}, {160, 2}, {162, 2}, {164, 2}, {166, 4}, {170, 4}, {174, 4}, {178, 4},
      {182, 4}, {186, 2}, {188, 2}, {198, 2}, {200, 2}, {202, 2}, {204, 2}, {206, 2}, {208, 4}}},
    {"SENSE_MNP_THRESHOLDS",
     convertSenseMnpThresholdsByteOrder,
     sizeof(_SENSE_MNP_THRESHOLDS),
     {{0, 2},  {2, 4},  {6, 4},  {10, 4}, {14, 8}, {22, 4}, {26, 4}, {30, 8}, {38, 4},  {42, 2},  {44, 2},  {46, 2},
      {48, 2}, {50, 2}, {52, 4}, {56, 2}, {58, 2}, {60, 2}, {62, 2}, {64, 2}, {66, 2},  {68, 2},  {70, 2},  {72, 4},
      {76, 4}, {80, 4}, {84, 4}, {88, 4}, {92, 2}, {94, 2}, {96, 2}, {98, 2}, {100, 2}, {102, 2}, {104, 2}, {106, 4}}},
    {"MNP_PARAMETER_CONTROL",
     convertMnpParameterControlByteOrder,
     sizeof(_MNP_PARAMETER_CONTROL),
     {{0, 2},  {2, 2},  {4, 2},  {6, 2},  {8, 2},  {10, 2}, {12, 2}, {14, 2}, {16, 2}, {18, 2}, {20, 2},
      {22, 2}, {24, 2}, {26, 2}, {28, 2}, {30, 2}, {32, 2}, {34, 2}, {36, 2}, {38, 2}, {40, 2}, {42, 2},
      {44, 2}, {46, 2}, {48, 2}, {50, 2}, {52, 2}, {54, 2}, {56, 2}, {58, 2}, {60, 2}, {62, 2}, {64, 2},
      {66, 2}, {68, 2}, {70, 2}, {72, 2}, {74, 2}, {76, 2}, {78, 2}, {80, 2}, {82, 2}, {84, 2}}},
    {"LOCK_MANAGEMENT_BUFFER", convertLockManagementBufferByteOrder, sizeof(_LOCK_MANAGEMENT_BUFFER), {{0, 4}}},
    {"REDUNDANT_CONTROLLER_PARAMETERS",
     convertRedundantControllerParametersByteOrder,
     sizeof(_REDUNDANT_CONTROLLER_PARAMETERS),
     {{4, 4}, {10, 2}, {12, 4}, {116, 4}}},
    {"MNP_DELAY", convertMnpDelayByteOrder, sizeof(_MNP_DELAY), {{0, 2}}},
    {"FLUSH_DISABLE_CACHE", convertFlushDisableCacheByteOrder, sizeof(_FLUSH_DISABLE_CACHE), {{0, 2}}},
    {"SURFACE_STATUS", convertSurfaceStatusByteOrder, sizeof(_SURFACE_STATUS), {{0, 2}, {100, 2}}},
    {"MNP_STATUS", convertMnpStatusByteOrder, sizeof(_MNP_STATUS), {{0, 2}, {2, 2}, {4, 2}}},
    {"SURFACE_DELAY", convertSurfaceDelayByteOrder, sizeof(_SURFACE_DELAY), {{0, 2}}},
    {"IDENTIFY_CONTROLLER",
     convertIdentifyControllerByteOrder,
     sizeof(_IDENTIFY_CONTROLLER),
     {{1, 4},
      {18, 4},
      {22, 4},
      {26, 4},
      {31, 4},
      {45, 4},
      {49, 4},
      {102, 2},
      {143, 2},
      {158, 2},
      {272, 2},
      {274, 2},
      {280, 2}}},
    {"CONTROLLER_PARAMETERS",
     convertControllerParametersByteOrder,
     sizeof(_CONTROLLER_PARAMETERS),
     {{3, 2}, {6, 2}, {8, 2}, {116, 4}, {132, 4}}},
    {"CACHE_CONFIG_STATUS",
     convertCacheConfigStatusByteOrder,
     sizeof(_CACHE_CONFIG_STATUS),
     {{0, 4},
      {4, 2},
      {6, 2},
      {32, 4},
      {36, 2},
      {38, 2},
      {40, 2},
      {42, 2},
      {44, 2},
      {46, 2},
      {208, 2},
      {211, 4},
      {218, 2},
      {222, 2}}},
    {"LOGICAL_DRIVE_CONFIG",
     convertLogicalDriveConfigByteOrder,
     sizeof(_LOGICAL_DRIVE_CONFIG),
     {{0, 4},  {4, 2},  {8, 2},  {10, 2}, {12, 2}, {14, 2}, {16, 8}, {24, 2}, {30, 2},  {35, 2}, {39, 2},
      {42, 2}, {46, 4}, {50, 2}, {52, 4}, {62, 2}, {66, 4}, {74, 4}, {78, 4}, {234, 8}, {242, 8}}},
    {"IDENTIFY_LOGICAL_DRIVE",
     convertIdentifyLogicalDriveByteOrder,
     sizeof(_IDENTIFY_LOGICAL_DRIVE),
     {{0, 2}, {2, 4}, {6, 2}, {11, 2}, {15, 2}, {18, 2}, {26, 4}, {94, 8}}},
    {"LOGICAL_DRIVE_STATUS",
     convertLogicalDriveStatusByteOrder,
     sizeof(_LOGICAL_DRIVE_STATUS),
     {{1, 4}, {421, 4}, {490, 4}, {494, 4}, {531, 4}, {988, 8}, {996, 2}, {998, 2}}},
    {"PHYSICAL_DRIVE_STATUS",
     convertPhysicalDriveStatusByteOrder,
     sizeof(_PHYSICAL_DRIVE_STATUS),
     {{2, 2},
      {4, 4},
      {8, 4},
      {108, 4},
      {116, 4},
      {122, 8},
      {130, 8},
      {138, 4},
      {194, 2},
      {1796, 2},
      {1858, 2},
      {1860, 2}}},
    {"MAINTENANCE_OPERATION", convertMaintenanceOperationByteOrder, sizeof(_MAINTENANCE_OPERATION), {{0, 4}, {4, 4}}},
    {"SENSE_BUS_PARAMETERS", convertSenseBusParametersByteOrder, sizeof(_SENSE_BUS_PARAMETERS), {{128, 2}}},
    {"SENSE_EXPANSION_ABILITY",
     convertSenseExpansionAbilityByteOrder,
     sizeof(_SENSE_EXPANSION_ABILITY),
     {{0, 4}, {4, 4}}},
    {"PASS_THROUGH_SPECIAL_INQUIRY",
     convertPassThroughSpecialInquiryByteOrder,
     sizeof(_PASS_THROUGH_SPECIAL_INQUIRY),
     {{0, 4}, {8, 4}, {274, 4}, {540, 4}}},
    {"server-name buffer", convertServerNameByteOrder, 2048, {{0, 2}}},
    {"unconverted payload", keepByteOrder, 512, {}},
};

std::vector<unsigned char> numberedBytes(size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The values run 1, 8, 15, 22 and repeat only after 256 bytes, as 7 is odd. The bytes
        // within a number therefore differ from one another, and a missed, misplaced or wrongly
        // sized swap shows in the comparison.
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    return bytes;
}

// Takes the bytes by value, so the caller's buffer stays as it was. The span {1, 2} makes 1, 8,
// 15, 22 into 1, 15, 8, 22. Overlapping spans would undo part of each other, so a number belongs
// in the table once.
std::vector<unsigned char> withSpansReversed(std::vector<unsigned char> bytes, const std::vector<Span> &spans)
{
    for (const Span &span : spans) {
        for (size_t i = 0; i < span.count; ++i) {
            auto first = bytes.begin() + span.offset + i * span.stride;
            std::reverse(first, first + span.width);
        }
    }
    return bytes;
}

class ForcedByteSwap : public ::testing::Test {
protected:
    // The switch outlives a case, so TearDown must put it back; left on, it would make the
    // little-endian case below fail.
    void SetUp() override { Payload::forceByteSwapForTests(true); }
    void TearDown() override { Payload::forceByteSwapForTests(false); }
};

} // namespace

TEST_F(ForcedByteSwap, EachConverterTurnsExactlyTheMarkedNumbers)
{
    for (const ConverterCase &c : converterCases) {
        SCOPED_TRACE(c.name);
        // The direction flag must not change which spans are turned, so one list of spans serves
        // both runs.
        for (bool toController : {false, true}) {
            SCOPED_TRACE(toController ? "to the controller" : "from the controller");
            // Each direction needs a fresh buffer because conversion is in place: a second swap of
            // the same bytes would restore them.
            std::vector<unsigned char> payload = numberedBytes(c.size);
            c.convert(payload.data(), toController);
            EXPECT_EQ(payload, withSpansReversed(numberedBytes(c.size), c.converted));
        }
    }
}

// No swap is forced here, so the result depends on the machine that runs the test being
// little-endian.
TEST(ByteOrder, ConvertersLeaveEveryByteOnALittleEndianHost)
{
    for (const ConverterCase &c : converterCases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> payload = numberedBytes(c.size);
        c.convert(payload.data(), false);
        EXPECT_EQ(payload, numberedBytes(c.size));
    }
}
