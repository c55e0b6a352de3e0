/*
 * Checks how the raw bytes of a drive's status reply become attribute texts. Tables pair codes
 * with expected texts, and a last test walks the whole byte range. The interface text depends on
 * three fields of the reply at once, so those tests build a status through reply() or from raw
 * bytes, while the other decoders take a single code.
 */
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Schema::PhysicalDrive;

TEST(PhysicalDriveDecodersTest, DeviceTypes)
{
    struct Case {
        unsigned char code;
        const char *expected;
    };
    // Codes 9 and 254 are the neighbours of the known codes 8 and 255, so a range drawn one too
    // wide fails here.
    const Case cases[] = {
        {0, ATTR_VALUE_INTERFACE_PARALLEL},    {1, ATTR_VALUE_INTERFACE_SATA},
        {2, ATTR_VALUE_INTERFACE_SAS},         {3, ATTR_VALUE_INTERFACE_SATA_LOGICAL},
        {4, ATTR_VALUE_INTERFACE_SAS_LOGICAL}, {5, ATTR_VALUE_INTERFACE_EXPANDER},
        {6, ATTR_VALUE_INTERFACE_SEP},         {7, ATTR_VALUE_INTERFACE_CONTROLLER},
        {8, ATTR_VALUE_INTERFACE_SMP},         {9, ATTR_VALUE_INTERFACE_UNKNOWN},
        {254, ATTR_VALUE_INTERFACE_UNKNOWN},   {255, ATTR_VALUE_INTERFACE_PHY_NOT_CONNECTED},
    };
    for (const Case &c : cases) {
        // Without the cast the trace would print the unsigned char as a character instead of a
        // number.
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_STREQ(PhysicalDrive::DecodeDeviceType(c.code).c_str(), c.expected);
    }
}

// Sets just the three fields that the interface cases vary. It writes right after default
// construction, so a default copy_ptr must already hold a status.
Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> reply(uint8_t deviceType, uint32_t rpm, uint16_t extraFlags)
{
    Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> made;
    made->bDeviceType = deviceType;
    made->dwRPM = rpm;
    made->wExtraDeviceFlags = extraFlags;
    return made;
}

TEST(PhysicalDriveDecodersTest, SolidStateSerialDrivesHaveInterfacesOfTheirOwn)
{
    struct Case {
        const char *name;
        uint8_t deviceType;
        uint32_t rpm;
        uint16_t extraFlags;
        const char *expected;
    };
    // Types 2 and 4 become solid-state at RPM 1, types 1 and 3 through bit 0x0020 of the extra
    // flags. 0xFFFF contains that bit, so it wins even at RPM 15000, while 0x00DF sets the other
    // seven bits of the low byte and leaves the drive a plain SAS one. The parallel, expander and
    // unknown rows carry a solid-state mark too and must keep their own text.
    const Case cases[] = {
        {"SAS at RPM 1", 2, 1, 0, ATTR_VALUE_INTERFACE_SAS_SSD},
        {"logical SAS at RPM 1", 4, 1, 0, ATTR_VALUE_INTERFACE_SAS_SSD},
        {"SATA with the solid-state flag", 1, 7200, 0x0020, ATTR_VALUE_INTERFACE_SATA_SSD},
        {"logical SATA with the flag among others", 3, 15000, 0xFFFF, ATTR_VALUE_INTERFACE_SATA_SSD},
        {"parallel stays parallel", 0, 1, 0, ATTR_VALUE_INTERFACE_PARALLEL},
        {"an expander stays an expander", 5, 0, 0x0020, ATTR_VALUE_INTERFACE_EXPANDER},
        {"a spinning SAS drive", 2, 10000, 0x00DF, ATTR_VALUE_INTERFACE_SAS},
        {"RPM 0 is not solid-state", 1, 0, 0, ATTR_VALUE_INTERFACE_SATA},
        {"an unknown type stays unknown", 9, 1, 0, ATTR_VALUE_INTERFACE_UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(PhysicalDrive::DecodeInterface(reply(c.deviceType, c.rpm, c.extraFlags)).c_str(), c.expected);
    }
}

// A reply buffer shorter than the fields reads them as 0 instead of reading past its end.
TEST(PhysicalDriveDecodersTest, AShortReplyReadsAsZeroBeyondItsEnd)
{
    // The parentheses zero the buffer. Index 120 is its last byte, so the four bytes of dwRPM at
    // 116 to 119 still fit.
    auto *bytes = new unsigned char[121]();
    bytes[120] = 2; // bDeviceType: SAS; dwRPM (116) is 0, wExtraDeviceFlags (1222) lies beyond
    Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> shortReply(bytes, 121);
    EXPECT_STREQ(PhysicalDrive::DecodeInterface(shortReply).c_str(), ATTR_VALUE_INTERFACE_SAS);
}

TEST(PhysicalDriveDecodersTest, NegotiatedLinkRates)
{
    struct Case {
        unsigned char code;
        const char *expected;
    };
    const Case cases[] = {
        {0, ATTR_VALUE_NEGOTIATED_LINK_RATE_UNKNOWN},
        {1, ATTR_VALUE_NEGOTIATED_LINK_RATE_PHY_DISABLED},
        {2, ATTR_VALUE_NEGOTIATED_LINK_RATE_NEGOTIATION_FAILED},
        {3, ATTR_VALUE_NEGOTIATED_LINK_RATE_SATA_SPIN_UP_HOLD},
        {4, ATTR_VALUE_NEGOTIATED_LINK_RATE_UNKNOWN},
        {7, ATTR_VALUE_NEGOTIATED_LINK_RATE_UNKNOWN},
        {8, ATTR_VALUE_NEGOTIATED_LINK_RATE_1_5_GBPS},
        {9, ATTR_VALUE_NEGOTIATED_LINK_RATE_3_0_GBPS},
        {10, ATTR_VALUE_NEGOTIATED_LINK_RATE_6_0_GBPS},
        {11, ATTR_VALUE_NEGOTIATED_LINK_RATE_UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_STREQ(PhysicalDrive::DecodeNegotiatedLinkRate(c.code).c_str(), c.expected);
    }
}

TEST(PhysicalDriveDecodersTest, LastFailureReasonsOfChosenCodes)
{
    struct Case {
        unsigned char code;
        const char *expected;
    };
    const Case cases[] = {
        {0, ATTR_VALUE_LAST_FAILURE_REASON_NO_FAILURE},
        {43, ATTR_VALUE_LAST_FAILURE_REASON_WRITE_RETRIES_FAILED},
        {48, ATTR_VALUE_LAST_FAILURE_REASON_INVALID_TARGET_TSH},
        {56, ATTR_VALUE_LAST_FAILURE_REASON_PHY_RESET_FAILED},
        {64, ATTR_VALUE_LAST_FAILURE_REASON_ONLY_ONE_CTLR_CAN_SEE_DRIVE},
        {66, ATTR_VALUE_LAST_FAILURE_REASON_UNEXPECTED_REPLACEMENT},
        {128, ATTR_VALUE_LAST_FAILURE_REASON_OFFLINE_ERASE},
        {131, ATTR_VALUE_LAST_FAILURE_REASON_OFFLINE_ERASE_COMPLETE},
        {200, ATTR_VALUE_LAST_FAILURE_REASON_UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_STREQ(PhysicalDrive::DecodeLastFailureReason(c.code).c_str(), c.expected);
    }
}

// The assigned codes are 0 to 43, 48 to 56, 64 to 66 and 128 to 131, each with a text of its own.
TEST(PhysicalDriveDecodersTest, EveryAssignedFailureCodeAndOnlyThoseHaveAReason)
{
    auto assigned = [](unsigned code) {
        return code <= 43 || (code >= 48 && code <= 56) || (code >= 64 && code <= 66) || (code >= 128 && code <= 131);
    };
    Common::string previous;
    // The counter must be wider than a byte: an unsigned char would wrap from 255 to 0 and the
    // loop would never end.
    for (unsigned code = 0; code <= 255; ++code) {
        SCOPED_TRACE(code);
        const Common::string text = PhysicalDrive::DecodeLastFailureReason(static_cast<unsigned char>(code));
        EXPECT_EQ(text.find("ATTR_VALUE_LAST_FAILURE_REASON_"), 0);
        // Checks both directions at once: code 44 must give the unknown text, and code 43 must
        // not.
        EXPECT_EQ(text == ATTR_VALUE_LAST_FAILURE_REASON_UNKNOWN, !assigned(code));
        if (assigned(code)) {
            // The comparison is with the assigned code before this one, even across a gap: 48 is
            // held against 43.
            EXPECT_NE(text, previous);
            previous = text;
        }
    }
}

} // namespace
