/*
 * Compares the payload dictionary, after registration, with a fixed list of record names, sizes
 * and field counts, and checks that each record's fields follow one another without overlap. The
 * dictionary is shared by all tests in the process, and registering again adds nothing, so each
 * test triggers registration itself and can run alone or in any order. Further tests look up
 * single fields to check offset, size and type text, and confirm that a repeated registration
 * still applies the timing switch.
 */
#include "commands/PayloadDictionary.h"
#include "commands/PayloadStructure.h"
#include "commands/RegisterPayloadStructures.h"
#include "transport/CommandTiming.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// A structure's index in the dictionary is its place in the list below, so a record registered in
// another order fails even if its own data is right.
struct RegisteredStructure {
    const char *name;
    int32_t size;
    uint32_t fields;
};

// The controller interface's records in registration order, with their sizes and field counts.
const RegisteredStructure expectedStructures[] = {
    {"NO_PAYLOAD", 512, 1},
    {"DUMMY_PAYLOAD", 512, 1},
    {"CLP_PASS_THROUGH_BUFFER", 4352, 2},
    {"ERASE_STATE", 512, 9},
    {"PHYSICAL_DRIVE_ERROR_LOG_ENTRY", 20, 12},
    {"PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 512, 7},
    {"SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 1536, 7},
    {"SENSE_MNP_STATISTICS", 256, 44},
    {"SENSE_MNP_THRESHOLDS", 160, 37},
    {"SENSE_MNP_VIOLATIONS", 512, 6},
    {"MNP_PARAMETER_CONTROL", 128, 44},
    {"MIRROR_DRIVE_PAIR_INFO", 1024, 6},
    {"READ_WRITE_BUFFER", 512, 1},
    {"LOCK_MANAGEMENT_BUFFER", 4, 1},
    {"COLLECT_BUFFER_PAYLOAD", 16384, 1},
    {"NVRAM_PASS_THROUGH_PAYLOAD", 256, 1},
    {"FLASH_FBWC_PAYLOAD", 49152, 1},
    {"FLASH_DRIVE_PELLIS_CARRIER_PAYLOAD", 32768, 1},
    {"INJECT_FAULT", 48, 14},
    {"MARK_BAD_SECTOR", 8, 4},
    {"MESSAGE", 256, 1},
    {"REDUNDANT_CONTROLLER_PARAMETERS", 512, 30},
    {"MNP_DELAY", 512, 2},
    {"FLUSH_DISABLE_CACHE", 512, 2},
    {"LABEL_LOGICAL_DRIVE", 512, 3},
    {"REORDER_LOGICAL_DRIVES", 512, 6},
    {"SURFACE_ANALYSIS_SETTINGS", 64, 24},
    {"SURFACE_STATUS", 1536, 35},
    {"MNP_STATUS", 512, 4},
    {"SURFACE_DELAY", 512, 2},
    {"IDENTIFY_CONTROLLER", 512, 89},
    {"CONTROLLER_PARAMETERS", 512, 37},
    {"TRANSFER_DATA", 5, 3},
    {"CACHE_CONFIG_STATUS", 512, 41},
    {"DRIVE_PARAM_TABLE", 16, 12},
    {"LOGICAL_DRIVE_CONFIG", 512, 56},
    {"IDENTIFY_LOGICAL_DRIVE", 512, 12},
    {"LOGICAL_DRIVE_STATUS", 1536, 46},
    {"PHYSICAL_DRIVE_STATUS", 2048, 75},
    {"MAINTENANCE_OPERATION", 512, 8},
    {"FAIL_PHYSICAL_DRIVE_OPERATION", 512, 2},
    {"RESET_SCSI_DEVICE_OPERATION", 512, 3},
    {"PHYSICAL_PORT_INFO", 12, 3},
    {"ADDITIONAL_PHYSICAL_PORT_INFO", 32, 2},
    {"SUBSYSTEM_PARAMETERS", 1600, 36},
    {"BOX_INQUIRY_DATA", 36, 10},
    {"ALARM_STRUCTURE", 21, 5},
    {"SENSE_BUS_PARAMETERS", 1024, 67},
    {"EXTERNAL_BOX_PARAMETERS", 512, 10},
    {"VOLUME_PROFILE_DATA", 1740, 9},
    {"VOLUME_PROFILE_DATA_TOTAL", 24368, 3},
    {"SENSE_EXPANSION_ABILITY", 512, 8},
    {"SCSI_STANDARD_INQUIRY_DATA", 256, 7},
    {"SCSI_DEVICE_INFORMATION", 256, 6},
    {"SCSI_VELMOR_INQUIRY_DATA", 256, 5},
    {"PASS_THROUGH_SPECIAL_INQUIRY", 802, 25},
    {"NOTIFY_ON_EVENT", 512, 14},
    {"LOCAL_NVRAM_ERROR", 12, 5},
    {"FENZOR_LOCAL_NVRAM", 1024, 14},
    {"ZANDLE_LOCAL_NVRAM", 1024, 15},
    {"HARNAX_LOCAL_NVRAM", 1024, 25},
    {"GRIVVEN_LOCAL_NVRAM", 8192, 27},
    {"PMS_RECORD", 5464, 29},
    {"PMS_VOLUME_DATA", 320, 27},
    {"PMS_PHYSICAL_DATA", 52, 8},
};

void registerOnce()
{
    const bool timing = false;
    RegisterPayloadStructures(timing);
}

// Fields of all structures share one list and point to their owner by index, so counting them
// takes a pass over the whole list.
uint32_t fieldsOf(int32_t structure)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < PayloadDictionary::fieldCount(); ++i) {
        count += PayloadDictionary::fieldRow(i).structure == structure ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(RegisterPayloadStructures, RegistersEveryRecordWithItsSizeAndFields)
{
    registerOnce();
    // Stops the test on a mismatch, since the loop below reads dictionary rows by the indexes of
    // the expected list.
    ASSERT_EQ(PayloadDictionary::structureCount(), std::size(expectedStructures));
    // 1053 is the sum of the field counts listed above. Adding a field to a record means changing
    // its row, this total and the same total in the last test.
    EXPECT_EQ(PayloadDictionary::fieldCount(), 1053u);
    for (uint32_t i = 0; i < std::size(expectedStructures); ++i) {
        const RegisteredStructure &expected = expectedStructures[i];
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(PayloadDictionary::structureRow(i).name, expected.name);
        EXPECT_EQ(PayloadDictionary::structureRow(i).size, expected.size);
        EXPECT_EQ(fieldsOf(int32_t(i)), expected.fields);
    }
}

TEST(RegisterPayloadStructures, FieldsTileEachRecordInOffsetOrder)
{
    registerOnce();
    // Only these records have bytes that belong to no field.
    const std::set<std::string> withReservedGaps = {"IDENTIFY_CONTROLLER", "HARNAX_LOCAL_NVRAM", "GRIVVEN_LOCAL_NVRAM"};
    for (uint32_t s = 0; s < PayloadDictionary::structureCount(); ++s) {
        const PayloadDictionary::StructureRow &structure = PayloadDictionary::structureRow(s);
        SCOPED_TRACE(structure.name);
        // One past the last byte covered so far. In SENSE_BUS_PARAMETERS, alarmData covers 107 to
        // 127 and leaves 128 here, exactly where wConnectionFlags starts, so there is no gap.
        int32_t end = 0;
        bool gap = false;
        for (uint32_t f = 0; f < PayloadDictionary::fieldCount(); ++f) {
            const PayloadDictionary::FieldRow &field = PayloadDictionary::fieldRow(f);
            if (field.structure != int32_t(s)) {
                continue;
            }
            // Fails on overlapping fields and also on fields registered out of offset order, since
            // a later field must not start before the previous one ends.
            EXPECT_GE(field.offset, end) << field.name;
            gap = gap || field.offset > end;
            end = field.offset + field.size;
        }
        // The last field has to reach the record's end. This holds for records with gaps too, so
        // unassigned bytes are accepted only before or between fields, not after the last one.
        EXPECT_EQ(end, structure.size);
        // Works in both directions: an unexpected gap fails, and so does a record listed with gaps
        // that no longer has one.
        EXPECT_EQ(gap, withReservedGaps.count(structure.name) == 1);
    }
}

TEST(RegisterPayloadStructures, StoresTypeTextsWithoutTheirPrefix)
{
    registerOnce();
    struct Case {
        const char *structure;
        const char *field;
        int32_t offset;
        int32_t size;
        const char *type;
    };
    // The text follows the field's registered type, not its name: wOffsetToPhysicalDriveEraseState
    // is a four-byte DWORD. Arrays keep a trailing " []" and give their total size, so the 96
    // bytes of internalPortInfo are eight PHYSICAL_PORT_INFO records of 12 bytes.
    const Case cases[] = {
        {"LOGICAL_DRIVE_CONFIG", "dwTotalStructureLength", 256, 4, "DWORD"},
        {"IDENTIFY_CONTROLLER", "pbBigDrivePresentMap", 54, 16, "BYTE []"},
        {"IDENTIFY_CONTROLLER", "reserved2", 237, 1, "RESERVED"},
        {"IDENTIFY_CONTROLLER", "cMarketingRevision", 40, 1, "char"},
        {"SENSE_BUS_PARAMETERS", "alarmData", 107, 21, "ALARM_STRUCTURE"},
        {"SENSE_BUS_PARAMETERS", "wConnectionFlags", 128, 2, "WORD"},
        {"SUBSYSTEM_PARAMETERS", "internalPortInfo", 496, 96, "PHYSICAL_PORT_INFO []"},
        {"PHYSICAL_DRIVE_STATUS", "qwBIGTotalBlockCount", 122, 8, "QWORD"},
        {"ERASE_STATE", "wOffsetToPhysicalDriveEraseState", 0, 4, "DWORD"},
        {"CONTROLLER_PARAMETERS", "sAccessID", 140, 16, "char []"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.structure) + "." + c.field);
        const PayloadDictionary::FieldRow *field =
            PayloadDictionary::findField(PayloadDictionary::findStructure(c.structure), c.field);
        // A misspelled or missing name ends the test here, before the null pointer would be
        // dereferenced.
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->offset, c.offset);
        EXPECT_EQ(field->size, c.size);
        EXPECT_STREQ(field->type, c.type);
    }
}

TEST(RegisterPayloadStructures, ASecondRunRegistersNothingMoreButTakesTheTimingSwitch)
{
    const bool on = true;
    const bool off = false;
    // If this test runs alone, this call does the registration and the next one is the repeat, so
    // the counts below are checked after a second run in either case.
    RegisterPayloadStructures(on);
    EXPECT_TRUE(isCommandTimingEnabled());
    // Switching off last also leaves timing disabled for tests that run later in the same process.
    RegisterPayloadStructures(off);
    EXPECT_FALSE(isCommandTimingEnabled());
    EXPECT_EQ(PayloadDictionary::structureCount(), std::size(expectedStructures));
    EXPECT_EQ(PayloadDictionary::fieldCount(), 1053u);
}
