/*
 * Runs one table of SCSI commands against the simulated enclosure processor and compares what each
 * sends with fixed bytes. For every row the loop resets the simulator, scripts a reply, builds the
 * command and executes it through a RecordingDevice. The first recorded request gives the CDB,
 * direction and transfer length, and the library's own log gives the CDB again further down. The
 * reply is matched by opcode, taken from the first CDB byte, so a row's CDB can't be empty.
 */
#include "CommandScene.h"

#include "transport/ModeSelect6.h"
#include "transport/ModeSense10.h"
#include "transport/ReadChassisSerialNumber.h"
#include "transport/ReadEnclosureConfigurationDiagnosticPage.h"
#include "transport/ReadEnclosureSubcomponentVersions.h"
#include "transport/ReadEnclosureSubcomponentVersions2.h"
#include "transport/ReadExpanderAsicRevision.h"
#include "transport/ReadSEPConfigurationMode.h"
#include "transport/ReadSupportedLogPages.h"
#include "transport/ReadSwitchConfiguration.h"
#include "transport/ReadWLLPage.h"
#include "transport/ReadWLLSmartPageParam0.h"
#include "transport/ReadWLLSmartPageParam4.h"
#include "transport/ReportPhysicalLuns.h"
#include "transport/ReportStandardInquiry.h"
#include "transport/SCSIATAReadLogExt.h"
#include "transport/SCSIIdentify.h"
#include "transport/SCSILogSelect.h"
#include "transport/SCSIModeSelect.h"
#include "transport/SCSIModeSense.h"
#include "transport/SCSIRead10.h"
#include "transport/SCSIRead16.h"
#include "transport/SCSIReadCapacity10.h"
#include "transport/SCSIReadCapacity16.h"
#include "transport/SCSIReadVPDPage.h"
#include "transport/TestUnitReady.h"
#include "transport/VPDPage80.h"
#include "transport/VPDPage83.h"
#include "transport/VolumeIdentification.h"
#include "transport/WriteChassisSerialNumber.h"
#include "transport/WriteSEPConfigurationMode.h"
#include "transport/WriteSwitchConfiguration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace TransportTest {
namespace {

using Cdb = std::vector<uint8_t>;

// The commands of one CDB and one data phase: what goes to the device, byte for byte.
TEST_F(CommandScene, EachCommandSendsItsCdbAndTransfer)
{
    // Static storage lets the captureless lambdas below name the buffer. The rows share it; the
    // largest transfer that a row passes along with it is 8192 bytes, well inside 65536.
    static unsigned char buffer[65536];
    struct Case {
        const char *name;
        // A factory instead of a ready command, so construction happens inside the loop, after the
        // scripts, the log and the buffer have been reset.
        std::function<std::unique_ptr<ScsiCommand>()> make;
        Cdb cdb;
        // 0 marks data coming in, 2 data going out and 4 no data, as in the TEST UNIT READY row.
        // The write of the SEP mode uses 2 with a length of 0; its value 5 travels in CDB byte 2.
        uint32_t direction;
        // Compared separately from the length inside the CDB, because the two can differ. The wear
        // log page asks for 0x1000 = 4096 bytes in CDB bytes 7 and 8 but hands over a transfer of
        // 260.
        uint32_t dataLength;
        // Data the simulator returns for the opcode; a row may leave it out. MODE SENSE(10) of all
        // pages gets 12 bytes: a length field of 10, which doesn't count its own two bytes, the
        // rest of the 8-byte header, then page 1 with length 2 and two zero bytes.
        std::vector<uint8_t> reply = {};
        // False in the volume identification row, which gets an empty reply: execute reports
        // failure there, yet the CDB and transfer are still compared.
        bool succeeds = true;
    };
    // Lengths and block addresses go high byte first: 8008 is 0x1F, 0x48. The reads count 512-byte
    // blocks, rounded down: 4096 bytes give 8, 8192 give 0x10, and 1000 give 1, while the transfer
    // length stays 1000. In LOG SELECT, byte 2 joins the last argument, shifted left by six, with
    // the page: 1 and page 0 give 0x40, 3 and page 0x36 give 0xC0 | 0x36 = 0xF6. Its length of
    // 0x0102 enters bytes 7 and 8 in the page 0 row but not in the other.
    const Case cases[] = {
        {"TEST UNIT READY", [] { return std::make_unique<TestUnitReady>(); }, {0, 0, 0, 0, 0, 0}, 4, 0},
        {"REPORT PHYSICAL LUNS",
         [] { return std::make_unique<ReportPhysicalLuns>(); },
         {0xC3, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x48, 0, 0},
         0,
         8008},
        {"configuration page",
         [] { return std::make_unique<ReadEnclosureConfigurationDiagnosticPage>(buffer); },
         {0x1C, 0x01, 0x01, 0x04, 0x0C, 0x00},
         0,
         1032},
        {"element descriptor page",
         [] { return std::make_unique<ReadEnclosureSubcomponentVersions2>(buffer); },
         {0x1C, 0x01, 0x07, 0x04, 0x08, 0x00},
         0,
         1032},
        {"subcomponent versions",
         [] { return std::make_unique<ReadEnclosureSubcomponentVersions>(buffer); },
         {0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, 0xA4, 0},
         0,
         164},
        {"expander ASIC revision",
         [] { return std::make_unique<ReadExpanderAsicRevision>(buffer); },
         {0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, 0x18, 0},
         0,
         24},
        {"read switch configuration",
         [] { return std::make_unique<ReadSwitchConfiguration>(buffer); },
         {0x3C, 0x01, 0x01, 0, 0, 0, 0, 0x01, 0x60, 0},
         0,
         352},
        {"write switch configuration",
         [] { return std::make_unique<WriteSwitchConfiguration>(buffer); },
         {0x3B, 0x01, 0x01, 0, 0, 0, 0, 0x01, 0x60, 0},
         2,
         352},
        {"read chassis serial number",
         [] { return std::make_unique<ReadChassisSerialNumber>(buffer); },
         {0x08, 0x00, 0x00, 0x93, 0x20, 0x00},
         0,
         32},
        {"write chassis serial number",
         [] { return std::make_unique<WriteChassisSerialNumber>(buffer); },
         {0x0A, 0xE0, 0x00, 0x93, 0x20, 0x00},
         2,
         32},
        {"read SEP configuration mode",
         [] { return std::make_unique<ReadSEPConfigurationMode>(buffer); },
         {0x26, 0, 0, 0, 0, 0, 0x11, 0, 0x04, 0},
         0,
         4},
        {"write SEP configuration mode",
         [] { return std::make_unique<WriteSEPConfigurationMode>(5); },
         {0x27, 0, 5, 0, 0, 0, 0x10, 0, 0, 0},
         2,
         0},
        {"standard inquiry",
         [] { return std::make_unique<ReportStandardInquiry>(buffer); },
         {0x12, 0, 0, 0, 0x5F, 0},
         0,
         95},
        {"inquiry of a length",
         [] { return std::make_unique<SCSIIdentify>(buffer, 36); },
         {0x12, 0, 0, 0, 0x24, 0},
         0,
         36},
        {"VPD page",
         [] { return std::make_unique<SCSIReadVPDPage>(buffer, 0xFC, 0xB1); },
         {0x12, 0x01, 0xB1, 0, 0xFC, 0},
         0,
         0xFC},
        {"VPD page 0x80", [] { return std::make_unique<VPDPage80>(buffer); }, {0x12, 0x01, 0x80, 0, 0xFF, 0}, 0, 255},
        {"VPD page 0x83", [] { return std::make_unique<VPDPage83>(); }, {0x12, 0x01, 0x83, 0, 0x9D, 0}, 0, 157},
        {"volume identification",
         [] { return std::make_unique<VolumeIdentification>(buffer); },
         {0x12, 0x01, 0x83, 0, 0x9D, 0},
         0,
         157,
         {},
         false},
        {"MODE SENSE(10) of all pages",
         [] { return std::make_unique<ModeSense10>(); },
         {0x5A, 0, 0x3F, 0, 0, 0, 0, 0xFC, 0, 0},
         0,
         64512,
         {0, 10, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0}},
        {"MODE SENSE(10) of a page",
         [] { return std::make_unique<SCSIModeSense>(buffer, 0x1234, 0x19, 0x01); },
         {0x5A, 0x08, 0x19, 0x01, 0, 0, 0, 0x12, 0x34, 0},
         0,
         0x1234},
        {"MODE SELECT(6)",
         [] { return std::make_unique<ModeSelect6>(buffer, 0x1C); },
         {0x15, 0, 0, 0, 0x1C, 0},
         2,
         0x1C},
        {"MODE SELECT(10)",
         [] { return std::make_unique<SCSIModeSelect>(buffer, 0x0123, true, true); },
         {0x55, 0x11, 0, 0, 0, 0, 0, 0x01, 0x23, 0},
         2,
         0x0123},
        {"MODE SELECT(10) without flags",
         [] { return std::make_unique<SCSIModeSelect>(buffer, 8, false, false); },
         {0x55, 0x00, 0, 0, 0, 0, 0, 0, 8, 0},
         2,
         8},
        {"READ(10)",
         [] { return std::make_unique<SCSIRead10>(100, buffer, 4096); },
         {0x28, 0, 0, 0, 0, 0x64, 0, 0, 0x08, 0},
         0,
         4096},
        {"READ(10) of a part block",
         [] { return std::make_unique<SCSIRead10>(0x01020304, buffer, 1000); },
         {0x28, 0, 1, 2, 3, 4, 0, 0, 0x01, 0},
         0,
         1000},
        {"READ(16)",
         [] { return std::make_unique<SCSIRead16>(0x0102030405060708ull, buffer, 8192); },
         {0x88, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0x10, 0, 0},
         0,
         8192},
        {"READ CAPACITY(10)",
         [] { return std::make_unique<SCSIReadCapacity10>(0x0A0B0C0D, buffer); },
         {0x25, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 0},
         0,
         8},
        {"READ CAPACITY(16)",
         [] { return std::make_unique<SCSIReadCapacity16>(0x1122334455667788ull, buffer); },
         {0x9E, 0x10, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 0, 0, 0x20, 0, 0},
         0,
         32},
        {"wear log page",
         [] { return std::make_unique<ReadWLLPage>(buffer); },
         {0x4D, 0, 0x76, 0, 0, 0, 0, 0x10, 0, 0},
         0,
         260},
        {"informational exceptions from parameter 0",
         [] { return std::make_unique<ReadWLLSmartPageParam0>(buffer); },
         {0x4D, 0, 0x6F, 0, 0, 0, 0, 0, 0x10, 0},
         0,
         16},
        {"informational exceptions from parameter 4",
         [] { return std::make_unique<ReadWLLSmartPageParam4>(buffer); },
         {0x4D, 0, 0x6F, 0, 0, 0, 0x04, 0x01, 0, 0},
         0,
         12},
        {"supported log pages",
         [] { return std::make_unique<ReadSupportedLogPages>(buffer); },
         {0x4D, 0, 0, 0, 0, 0, 0, 0x01, 0, 0},
         0,
         260},
        {"LOG SELECT of page 0 carries its length",
         [] { return std::make_unique<SCSILogSelect>(buffer, 0x0102, 0, 0, true, true, 1); },
         {0x4C, 0x03, 0x40, 0, 0, 0, 0, 0x01, 0x02, 0},
         2,
         0x0102},
        {"LOG SELECT of another page does not",
         [] { return std::make_unique<SCSILogSelect>(buffer, 0x0102, 0x36, 2, false, false, 3); },
         {0x4C, 0x00, 0xF6, 2, 0, 0, 0, 0, 0, 0},
         2,
         0x0102},
        {"ATA READ LOG EXT",
         [] { return std::make_unique<SCSIATAReadLogExt>(0x30, 1, buffer, 512); },
         {0x85, 0x08, 0x0E, 0, 0, 0, 0x01, 0, 0x30, 0, 0, 0, 0, 0, 0x2F, 0},
         0,
         512},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Several rows share an opcode, such as 0x12 or 0x3C, so a reply scripted for an earlier
        // row could otherwise answer this one.
        OstrelSim::clearScripts();
        OstrelSim::clearRequestLog();
        // Commands that send data take it from this buffer, so it must not hold what an earlier
        // read left there.
        std::fill(std::begin(buffer), std::end(buffer), 0);
        reply(c.cdb[0], c.reply);
        accept(0x00); // the settling waits' TEST UNIT READY
        RecordingDevice device(sep());

        EXPECT_EQ(c.make()->execute(device), c.succeeds);

        // Stops here when nothing was sent, since the checks below index the first entry. Later
        // entries, such as settling waits, aren't compared.
        ASSERT_FALSE(device.sent.empty());
        EXPECT_EQ(device.sent[0].cdb, c.cdb);
        EXPECT_EQ(device.sent[0].direction, c.direction);
        EXPECT_EQ(device.sent[0].dataLength, c.dataLength);
        // The same CDB must also reach the library, which shows that the facet returned by sep()
        // passed it on unchanged.
        EXPECT_EQ(controlRequests().at(0).cdb, c.cdb);
    }
}

} // namespace
} // namespace TransportTest
