/*
 * Checks how the publish methods of ReadArrayControllerInfo turn raw controller replies into
 * attributes. Each test fills a reply structure by hand, passes it with a StandaloneController to
 * one of these methods, and reads the public or private attributes back as text. No enumeration is
 * involved; what a method needs to know beforehand, such as name, family, location or identify
 * flags, is put on the controller before the call. Most tests are tables whose cases set only the
 * fields that matter and count on the others starting at zero.
 */
#include "StandaloneController.h"

#include "operations/discovery/BatteryStatus.h"
#include "operations/discovery/ReadArrayControllerInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using DiscoveryScene::StandaloneController;
using Operations::ReadArrayControllerInfo;

// Has to match the text the StandaloneController readers give for a missing attribute, letter for
// letter. It keeps "not published" apart from "published with some value" in the tables.
const char absent[] = "(absent)";

// Three flag fields feed one status attribute, so the order in which they are evaluated decides
// the result when several bits are set. The unsupported SAS drives have an attribute of their own
// and leave the status at OK.
TEST(DisabledConfigStatus, TheLastReasonThatAppliesStands)
{
    struct Case {
        const char *name;
        uint8_t swapped, moreSwapped;
        uint16_t yetMoreSwapped;
        const char *status;
        std::string unsupportedDrives;
    };
    // 0x24 is bit 2 plus bit 5, and bit 5 replaces the reason that bit 2 alone would give. Bits 6
    // and 7 together (0xC0) keep the reason of bit 6. A reason from the second field replaces one
    // from the first, as 0x24 with 0x10 shows, and so does one from the third, as 0x24 with 0x0010
    // shows. Within the third field the lower bit stands: 0x0060 is bits 5 and 6 and reports bit
    // 5.
    const Case cases[] = {
        {"nothing", 0, 0, 0, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_OK, absent},
        {"unsupported configuration", 0x04, 0, 0, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_CONFIG,
         absent},
        {"bits 2 and 5", 0x24, 0, 0, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_MAX_VOLUMES_REACHED, absent},
        {"bits 6 and 7: the first of them", 0xC0, 0, 0,
         ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_MAX_PDRIVES_REACHED, absent},
        {"parity RAID", 0x24, 0x10, 0, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_PARITY_RAID,
         absent},
        {"redundant paths", 0, 0x48, 0, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_REDUNDANT_PATHS_NOT_SUPPORTED,
         absent},
        {"a cacheless-mode reason comes last", 0x24, 0, 0x0010,
         ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_BAD_VOLUME_POS_ON_QVN, absent},
        {"the first cacheless-mode reason", 0, 0, 0x0060,
         ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_QVN_RAID, absent},
        {"unsupported SAS drives", 0, 0, 0x0080, ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_OK,
         ATTR_VALUE_CONTROLLER_HAS_UNSUPPORTED_SAS_DRIVES_TRUE},
    };
    // Controller and reply are new for every case, so no status or flag carries over. Both
    // attributes are compared each time, which also proves that the drive attribute stays absent
    // when its bit is clear.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller;
        ReadArrayControllerInfo::IdentifyReply identify;
        identify->bSwappedCableFlags = c.swapped;
        identify->bMoreSwappedCableFlags = c.moreSwapped;
        identify->wYetMoreSwappedCableFlags = c.yetMoreSwapped;
        ReadArrayControllerInfo::publishDisabledConfigStatus(*controller, identify);
        EXPECT_EQ(controller.text(ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS), c.status);
        EXPECT_EQ(controller.text(ATTR_NAME_CONTROLLER_HAS_UNSUPPORTED_SAS_DRIVES), c.unsupportedDrives);
    }
}

// One configuration attribute for an identify reply prepared by the case.
struct ConfigurationCase {
    const char *name;
    // A plain function pointer, so a lambda used here must not capture anything. Instances of
    // replyOfLength fit as well.
    void (*prepare)(_IDENTIFY_CONTROLLER &reply);
    // Chooses the store that is read back. A public attribute looked up as private, or the
    // reverse, would not be found where the test looks.
    bool isPrivate;
    const char *attribute;
    std::string expected;
    // Left out by the cases that do not depend on the controller's name. A null pointer means that
    // no name is set at all.
    const char *controllerName = nullptr;
};

// Runs one case on a controller of its own. The trace lives until the function returns, so a
// failed comparison is reported with the name of the case.
void publishConfiguration(const ConfigurationCase &c)
{
    SCOPED_TRACE(c.name);
    StandaloneController controller;
    // The name has to be in place before publishing, because some results depend on it: YARVO_T
    // gets online delay without a feature bit, and only FENZOR's enabler status is read.
    if (c.controllerName != nullptr)
        controller.set(ATTR_NAME_CONTROLLER_NAME, c.controllerName);
    ReadArrayControllerInfo::IdentifyReply identify;
    c.prepare(*identify);
    ReadArrayControllerInfo::publishControllerConfiguration(*controller, identify);
    EXPECT_EQ(c.isPrivate ? controller.privateText(c.attribute) : controller.text(c.attribute), c.expected);
}

// A reply that says how long its fixed structure is and sets the flags at 268 that count only
// when the structure reaches past them: checksum state 2, the large-drive and update flags.
template <uint32_t Length>
void replyOfLength(_IDENTIFY_CONTROLLER &reply)
{
    // This bit and the flags below are the same for every Length, so a difference between the 268
    // and 269 cases can come only from the length.
    reply.dwYetMoreControllerFlags = 1U << 20;
    reply.dwFixedStructureLength = Length;
    // 0x282 is 0x200 + 0x80 + 0x02. The low part is the checksum state 2, and the two higher bits
    // are the large-drive and update flags.
    reply.dwEvenMoreControllerFlags = 0x282;
}

TEST(ControllerConfiguration, FlagsFollowTheirBitsAndConditions)
{
    // Several cases sit on both sides of a limit. Dual parity holds from 0xC0 to 0xC9, so 0xBF and
    // 0xCA are refused. A structure of 268 bytes ends just before the flags, and 269 reaches them.
    // A drives-per-port value of zero reads as 256 on a SAS controller (flag 0x20) but stays 0
    // otherwise. The memory size is multiplied by 2048: 256 gives 524288.
    const ConfigurationCase cases[] = {
        {"cacheless mode needs all three conditions",
         [](_IDENTIFY_CONTROLLER &r) {
             // Two of the conditions are bit 5 in each of these fields. The third is a
             // daughterboard type of zero, which the case leaves as it starts.
             r.dwYetMoreControllerFlags = 0x20;
             r.bActiveROMStatus = 0x20;
         },
         false, ATTR_NAME_CONTROLLER_QVN_MODE, ATTR_VALUE_CONTROLLER_QVN_MODE_TRUE},
        {"a daughterboard rules cacheless mode out",
         [](_IDENTIFY_CONTROLLER &r) {
             // The same two bits as in the case above, so the daughterboard type alone turns the
             // result to false.
             r.dwYetMoreControllerFlags = 0x20;
             r.bActiveROMStatus = 0x20;
             r.bDaughterboardType = 1;
         },
         false, ATTR_NAME_CONTROLLER_QVN_MODE, ATTR_VALUE_CONTROLLER_QVN_MODE_FALSE},
        {"bit 0 set means no parity RAID", [](_IDENTIFY_CONTROLLER &r) { r.dwYetMoreControllerFlags = 0x01; }, false,
         ATTR_NAME_PARITY_RAID_SUPPORTED, ATTR_VALUE_PARITY_RAID_SUPPORTED_FALSE},
        {"reorder without SAS features", [](_IDENTIFY_CONTROLLER &) {}, true,
         ATTR_NAME_FIRMWARE_SUPPORTS_REORDER_COMMAND, ATTR_VALUE_FIRMWARE_SUPPORTS_REORDER_COMMAND_TRUE},
        {"no reorder with SAS features and bit 2 clear", [](_IDENTIFY_CONTROLLER &r) { r.bMoreControllerFlags = 0x20; },
         true, ATTR_NAME_FIRMWARE_SUPPORTS_REORDER_COMMAND, ATTR_VALUE_FIRMWARE_SUPPORTS_REORDER_COMMAND_FALSE},
        {"multi-path reporting", [](_IDENTIFY_CONTROLLER &r) { r.dwYetMoreControllerFlags = 1U << 17; }, true,
         ATTR_NAME_MULTI_PATH_SUPPORTED, ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE},
        {"no recovery ROM", [](_IDENTIFY_CONTROLLER &r) { r.bActiveROMStatus = 0x10; }, true,
         ATTR_NAME_RECOVERY_ROM_SUPPORTED, ATTR_VALUE_RECOVERY_ROM_SUPPORTED_FALSE},
        {"zoning", [](_IDENTIFY_CONTROLLER &r) { r.dwYetMoreControllerFlags = 1U << 19; }, false,
         ATTR_NAME_ZONING_ENABLED, ATTR_VALUE_ZONING_ENABLED_TRUE},
        {"hardware revision letter", [](_IDENTIFY_CONTROLLER &r) { r.cMarketingRevision = 'C'; }, false,
         ATTR_NAME_HARDWARE_REVISION, "C"},
        {"lower-case revision", [](_IDENTIFY_CONTROLLER &r) { r.cMarketingRevision = 'c'; }, false,
         ATTR_NAME_HARDWARE_REVISION, ATTR_VALUE_HARDWARE_REVISION_UNKNOWN},
        {"digit revision", [](_IDENTIFY_CONTROLLER &r) { r.cMarketingRevision = '3'; }, false,
         ATTR_NAME_HARDWARE_REVISION, ATTR_VALUE_HARDWARE_REVISION_UNKNOWN},
        {"no drives per port reported by a SAS controller",
         [](_IDENTIFY_CONTROLLER &r) { r.bMoreControllerFlags = 0x20; }, false, ATTR_NAME_DRIVES_PER_PORT, "256"},
        {"no drives per port reported otherwise", [](_IDENTIFY_CONTROLLER &) {}, false, ATTR_NAME_DRIVES_PER_PORT, "0"},
        {"ports of a controller without SAS features", [](_IDENTIFY_CONTROLLER &r) { r.bProtocolChipCount = 3; }, false,
         ATTR_NAME_PORTS, "3"},
        {"dual parity 0xBF", [](_IDENTIFY_CONTROLLER &r) { r.bVKTSupport = 0xBF; }, false, ATTR_NAME_IS_VKT_SUPPORTED,
         ATTR_VALUE_IS_VKT_SUPPORTED_FALSE},
        {"dual parity 0xC0", [](_IDENTIFY_CONTROLLER &r) { r.bVKTSupport = 0xC0; }, false, ATTR_NAME_IS_VKT_SUPPORTED,
         ATTR_VALUE_IS_VKT_SUPPORTED_TRUE},
        {"dual parity 0xC9", [](_IDENTIFY_CONTROLLER &r) { r.bVKTSupport = 0xC9; }, false, ATTR_NAME_IS_VKT_SUPPORTED,
         ATTR_VALUE_IS_VKT_SUPPORTED_TRUE},
        {"dual parity 0xCA", [](_IDENTIFY_CONTROLLER &r) { r.bVKTSupport = 0xCA; }, false, ATTR_NAME_IS_VKT_SUPPORTED,
         ATTR_VALUE_IS_VKT_SUPPORTED_FALSE},
        {"a structure of exactly 268 bytes has no checksum state", replyOfLength<268>, false,
         ATTR_NAME_NVRAM_CHECKSUM_STATUS, absent},
        {"nor the large-drive flag", replyOfLength<268>, true, ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
         ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_FALSE},
        {"a longer structure has the checksum state", replyOfLength<269>, false, ATTR_NAME_NVRAM_CHECKSUM_STATUS,
         ATTR_VALUE_NVRAM_CHECKSUM_STATUS_USING_BACKUP},
        {"and the large-drive flag", replyOfLength<269>, true, ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
         ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE},
        {"and the update flag", replyOfLength<269>, true, ATTR_NAME_IS_VUXO_SUPPORTED,
         ATTR_VALUE_IS_VUXO_SUPPORTED_TRUE},
        {"YARVO_T always has online delay", [](_IDENTIFY_CONTROLLER &) {}, true, ATTR_NAME_VOD_SUPPORTED,
         ATTR_VALUE_VOD_SUPPORTED_TRUE, ATTR_VALUE_CONTROLLER_NAME_YARVO_T},
        {"others by their feature bit", [](_IDENTIFY_CONTROLLER &r) { r.pbFeaturesSupported[0] = 0x04; }, true,
         ATTR_NAME_VOD_SUPPORTED, ATTR_VALUE_VOD_SUPPORTED_TRUE},
        {"the enabler of the one controller that reports it",
         [](_IDENTIFY_CONTROLLER &r) { r.bAccessModuleStatus = 7; }, false, ATTR_NAME_VKT_ENABLER_STATUS,
         ATTR_VALUE_VKT_ENABLER_STATUS_OK, ATTR_VALUE_CONTROLLER_NAME_FENZOR},
        {"a failed enabler", [](_IDENTIFY_CONTROLLER &r) { r.bAccessModuleStatus = 3; }, false,
         ATTR_NAME_VKT_ENABLER_STATUS, ATTR_VALUE_VKT_ENABLER_STATUS_FAILED, ATTR_VALUE_CONTROLLER_NAME_FENZOR},
        {"another controller's enabler is not read", [](_IDENTIFY_CONTROLLER &r) { r.bAccessModuleStatus = 7; }, false,
         ATTR_NAME_VKT_ENABLER_STATUS, absent, ATTR_VALUE_CONTROLLER_NAME_KOLVISH},
        {"memory size in bytes", [](_IDENTIFY_CONTROLLER &r) { r.wTotalAvailableMemorySize = 256; }, false,
         ATTR_NAME_CONTROLLER_MEMORY_SIZE, "524288"},
        {"a compile stamp where the reply reaches it",
         [](_IDENTIFY_CONTROLLER &r) {
             // This offset shows that the reply extends past the compile stamp. The short-reply
             // case leaves it at zero, and its stamp is ignored although it holds text.
             r.wOffsetToExtendedDrivePresentMap = 512;
             // Fills the field to its last byte, leaving no terminating zero. The expected text
             // has exactly 24 characters, so the reader has to stop at the end of the field by
             // itself.
             std::memset(r.sFirmwareCompileTimeStamp, 'x', sizeof r.sFirmwareCompileTimeStamp);
         },
         false, ATTR_NAME_FIRMWARE_COMPILE_STAMP, std::string(24, 'x')},
        {"no stamp in a short reply",
         [](_IDENTIFY_CONTROLLER &r) { std::memcpy(r.sFirmwareCompileTimeStamp, "Jan 1", 5); }, false,
         ATTR_NAME_FIRMWARE_COMPILE_STAMP, absent},
    };
    for (const ConfigurationCase &c : cases)
        publishConfiguration(c);
}

// The same feature byte is read differently by family. With 0x01, CORVEL reports hot plug as
// unsupported while KESTRIN reports it as supported, and KESTRIN gets neither the base-support nor
// the option ROM attribute.
TEST(ControllerConfiguration, FamilyFlagsAndTheHotPlugFlagBelongToTwoFamilies)
{
    struct Case {
        const char *family;
        uint8_t byte2;
        std::string hotPlug, corvelBase, optionRom;
    };
    // 0x0B is 0x08 + 0x02 + 0x01, so MELQUAR has two bits more than the other cases. Those bits go
    // with its true values and its option ROM revision.
    const Case cases[] = {
        {ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_MELQUAR, 0x0B, ATTR_VALUE_HOTPLUG_SUPPORTED_TRUE,
         ATTR_VALUE_CORVEL_BASE_SUPPORT_TRUE, "1.23"},
        {ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL, 0x01, ATTR_VALUE_HOTPLUG_SUPPORTED_FALSE,
         ATTR_VALUE_CORVEL_BASE_SUPPORT_FALSE, absent},
        {ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN, 0x01, ATTR_VALUE_HOTPLUG_SUPPORTED_TRUE, absent, absent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        StandaloneController controller;
        // The family decides which flags count, so it has to be set before the reply is published.
        controller.setPrivate(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, c.family);
        ReadArrayControllerInfo::IdentifyReply identify;
        identify->pbFeaturesSupported[2] = c.byte2;
        // Copied for every family, so an absent revision in the result comes from the family or
        // its flags and not from an empty field. Only the four characters are copied, without a
        // terminator.
        std::memcpy(identify->sOptionRomFWRev, "1.23", 4);
        ReadArrayControllerInfo::publishControllerConfiguration(*controller, identify);
        EXPECT_EQ(controller.text(ATTR_NAME_HOTPLUG_SUPPORTED), c.hotPlug);
        EXPECT_EQ(controller.privateText(ATTR_NAME_CORVEL_BASE_SUPPORT), c.corvelBase);
        EXPECT_EQ(controller.text(ATTR_NAME_CORVEL_OPTION_ROM_FW_REVISION), c.optionRom);
    }
}

// The port name is published for a controller that is SAS or remote, but the port count here needs
// SAS: the remote case without it has a name and no count.
TEST(SubsystemInformation, PortNamesAndCountsBelongToSasOrRemoteControllers)
{
    struct Case {
        const char *name;
        const char *location;
        bool sas;
        // Zero stands for a port name of eight zero bytes, not only for a zero first byte. The
        // loop then copies no name.
        uint8_t portName0;
        std::string wwn, ports;
    };
    const Case cases[] = {
        {"local SAS", ATTR_VALUE_LOCATION_LOCAL, true, 0x01, "0123456789ABCDEF", "300"},
        {"remote without SAS", ATTR_VALUE_LOCATION_REMOTE, false, 0x01, "0123456789ABCDEF", absent},
        {"local without SAS", ATTR_VALUE_LOCATION_LOCAL, false, 0x01, absent, absent},
        {"a name of zeros is none", ATTR_VALUE_LOCATION_LOCAL, true, 0x00, absent, "300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller(c.location);
        ReadArrayControllerInfo::IdentifyReply identify;
        identify->bMoreControllerFlags = c.sas ? 0x20 : 0;
        // publishSubsystemInformation receives only the subsystem reply, so the SAS flag has to
        // reach the controller through this call first.
        controller->SetIdentifyFlags(identify);
        Common::copy_ptr<_SUBSYSTEM_PARAMETERS> subsystem;
        // Eight bytes become sixteen upper-case hex digits with leading zeros kept: 0x01, 0x23 and
        // so on give "0123456789ABCDEF".
        const uint8_t portName[8] = {c.portName0, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
        if (c.portName0 != 0)
            std::memcpy(subsystem->bPortName, portName, 8);
        std::memcpy(subsystem->sControllerSerialNumber, "SERIAL-1", 8);
        // The two counts add up to 300, more than a byte can hold. A sum kept in eight bits would
        // come out as 44.
        subsystem->bInternalPortCount = 200;
        subsystem->bExternalPortCount = 100;
        ReadArrayControllerInfo::publishSubsystemInformation(*controller, subsystem);
        EXPECT_EQ(controller.text(ATTR_NAME_WWN_PORT), c.wwn);
        EXPECT_EQ(controller.text(ATTR_NAME_PORTS), c.ports);
        EXPECT_EQ(controller.text(ATTR_NAME_CONTROLLER_SERIAL_NUMBER), "SERIAL-1");
        // No case fills the cache serial number, so an empty field must not be published as an
        // attribute.
        EXPECT_EQ(controller.text(ATTR_NAME_CONTROLLER_CACHE_SERIAL_NUMBER), absent);
    }
}

TEST(SubsystemInformation, TemperaturesAreKeptForOneFamilyOnly)
{
    for (const char *family :
         {ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VANDREL}) {
        SCOPED_TRACE(family);
        StandaloneController controller;
        controller.setPrivate(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, family);
        ReadArrayControllerInfo::IdentifyReply identify;
        // Both families get the SAS flag, so the family is the only difference between the two
        // rounds.
        identify->bMoreControllerFlags = 0x20;
        controller->SetIdentifyFlags(identify);
        Common::copy_ptr<_SUBSYSTEM_PARAMETERS> subsystem;
        subsystem->bControllerTemperature = 41;
        ReadArrayControllerInfo::publishSubsystemInformation(*controller, subsystem);
        // Wrapping one side in std::string compares the characters; two const char pointers would
        // compare addresses.
        const bool kept = std::string(family) == ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN;
        // Read with its stored type, not as text. For the family that does not keep the
        // temperature, the expected reading is 0 although the reply says 41.
        EXPECT_EQ(controller->GetPrivateAttribute(ATTR_NAME_CONTROLLER_TEMPERATURE).as<unsigned char>(), kept ? 41 : 0);
    }
}

// The mode bits choose the role, and the status bit 0x04 only separates primary from secondary.
// The failure code is read whenever a redundant mode is set, even one that gives no role, and then
// also marks the controller itself as having a problem.
TEST(Redundancy, RoleAndStatusOfAControllerInAStorageSystem)
{
    struct Case {
        const char *name;
        const char *location;
        uint8_t mode, status, failure;
        std::string role, redundancyStatus, redundancyState, controllerState;
    };
    // Mode 0x09 is 0x08 + 0x01 and gives active, while 0x01 alone gives standby. Mode 0x02 gives
    // secondary, or primary once the status has 0x04. Mode 0x04 clears the role but still reports
    // failure 4. With mode 0 the same failure 4 is not reported.
    const Case cases[] = {
        {"active whatever the primary bit", ATTR_VALUE_LOCATION_REMOTE, 0x09, 0, 0, ATTR_VALUE_REDUNDANT_STATE_ACTIVE,
         ATTR_VALUE_REDUNDANCY_STATUS_OK, absent, absent},
        {"standby", ATTR_VALUE_LOCATION_REMOTE, 0x01, 0, 0, ATTR_VALUE_REDUNDANT_STATE_STANDBY,
         ATTR_VALUE_REDUNDANCY_STATUS_OK, absent, absent},
        {"secondary", ATTR_VALUE_LOCATION_REMOTE, 0x02, 0, 0, ATTR_VALUE_REDUNDANT_STATE_SECONDARY,
         ATTR_VALUE_REDUNDANCY_STATUS_OK, absent, absent},
        {"primary", ATTR_VALUE_LOCATION_REMOTE, 0x02, 0x04, 0, ATTR_VALUE_REDUNDANT_STATE_PRIMARY,
         ATTR_VALUE_REDUNDANCY_STATUS_OK, absent, absent},
        {"no role, failure still read", ATTR_VALUE_LOCATION_REMOTE, 0x04, 0, 4, absent,
         ATTR_VALUE_REDUNDANCY_STATUS_FAILED, ATTR_VALUE_REDUNDANCY_STATE_FAIL_FIRMWARE_MISMATCH,
         ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_REDUNDANCY_PROBLEM},
        {"no redundant mode, earlier state gone", ATTR_VALUE_LOCATION_REMOTE, 0, 0, 4, absent, absent, absent, absent},
        {"a local controller is left alone", ATTR_VALUE_LOCATION_LOCAL, 0x09, 0, 4, "EARLIER", absent, absent, absent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller(c.location);
        // An old role is planted first so that removal and no change can be told apart: a remote
        // controller without a role must lose it, while a local one must still show "EARLIER".
        controller.set(ATTR_NAME_REDUNDANT_STATE, "EARLIER");
        Common::copy_ptr<_REDUNDANT_CONTROLLER_PARAMETERS> redundancy;
        redundancy->bCurrentControllerMode = c.mode;
        redundancy->bControllerStatus = c.status;
        redundancy->bRedundantFailureReason = c.failure;
        ReadArrayControllerInfo::publishRedundancy(*controller, redundancy);
        EXPECT_EQ(controller.text(ATTR_NAME_REDUNDANT_STATE), c.role);
        EXPECT_EQ(controller.text(ATTR_NAME_REDUNDANCY_STATUS), c.redundancyStatus);
        EXPECT_EQ(controller.text(ATTR_NAME_REDUNDANCY_STATE), c.redundancyState);
        EXPECT_EQ(controller.text(ATTR_NAME_CONTROLLER_STATE), c.controllerState);
    }
}

// A cache reply with a board, two batteries and 128 units of memory, all backed.
Common::copy_ptr<_CACHE_CONFIG_STATUS> cacheReply()
{
    // Fields not set here are expected to be zero, among them the failed batteries and the memory
    // without battery backing. The reply is returned by value, so a test can change its own
    // without affecting another.
    Common::copy_ptr<_CACHE_CONFIG_STATUS> cache;
    cache->bBoardPresent = 1;
    cache->dwCacheFlags = 0x01;
    cache->wBatteryCount = 2;
    // One bit for each of the two batteries, so both count as charged.
    cache->wBatteryStatus = 0x03;
    cache->wTotalMemorySize = 128;
    return cache;
}

// Bit 0x01 means configured, 0x02 temporarily and 0x04 permanently disabled. The code gives the
// reason for a disabled cache and is ignored without one of the two disable bits, as the case with
// flags 0x00 and code 17 shows.
TEST(CacheStatus, StatusAndStateFollowTheFlagsAndTheDisableCode)
{
    struct Case {
        const char *name;
        uint32_t flags;
        uint16_t code;
        std::string status, state, controllerState;
    };
    // With both disable bits (0x06) the permanent one decides. Code 0 is a real reason once the
    // cache is disabled: 0x02 with code 0 is the wrong board. Flags 0x12 are 0x10 + 0x02, and the
    // low-battery state from 0x10 replaces the reason of code 1. Codes without an entry, such as 4
    // and 31, give the general state. Only the read error and the wrong board also change the
    // controller's state.
    const Case cases[] = {
        {"configured", 0x01, 0, ATTR_VALUE_CACHE_STATUS_OK, absent, absent},
        {"configured with valid data", 0x09, 0, ATTR_VALUE_CACHE_STATUS_OK,
         ATTR_VALUE_CACHE_STATE_VALID_DATA_FOUND_IN_CACHE, absent},
        {"not configured", 0x00, 17, ATTR_VALUE_CACHE_STATUS_NOT_CONFIGURED, absent, absent},
        {"temporarily disabled", 0x02, 1, ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED,
         ATTR_VALUE_CACHE_STATE_DISABLED_LOW_BATTERIES, absent},
        {"a read error fails the controller", 0x04, 17, ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED,
         ATTR_VALUE_CACHE_STATE_DISABLED_READ_ERROR, ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM},
        {"the wrong board fails the controller", 0x02, 0, ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED,
         ATTR_VALUE_CACHE_STATE_DISABLED_WRONG_BOARD, ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM},
        {"code 4 is not in the table", 0x02, 4, ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED,
         ATTR_VALUE_CACHE_STATE_DISABLED_RUN_YAT, absent},
        {"code 31 is not either", 0x06, 31, ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED,
         ATTR_VALUE_CACHE_STATE_DISABLED_RUN_YAT, absent},
        {"low battery replaces the disable reason", 0x12, 1, ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED,
         ATTR_VALUE_CACHE_STATE_ERROR_POSSIBLE_DATA_LOSS_FROM_LOW_BATT, absent},
        {"the flash-backed module bit is no error", 0x10001, 0, ATTR_VALUE_CACHE_STATUS_OK, absent, absent},
        {"any other bit is", 0x20001, 0, ATTR_VALUE_CACHE_STATUS_OK, ATTR_VALUE_CACHE_STATE_ERROR_DETECTED_RUN_YAT,
         absent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller;
        Common::copy_ptr<_CACHE_CONFIG_STATUS> cache = cacheReply();
        cache->dwCacheFlags = c.flags;
        cache->wCacheDisableCode = c.code;
        ReadArrayControllerInfo::publishCacheStatus(*controller, cache, ReadArrayControllerInfo::IdentifyReply());
        EXPECT_EQ(controller.text(ATTR_NAME_CACHE_STATUS), c.status);
        EXPECT_EQ(controller.text(ATTR_NAME_CACHE_STATE), c.state);
        EXPECT_EQ(controller.text(ATTR_NAME_CONTROLLER_STATE), c.controllerState);
    }
}

// One controller is published twice, first with a board and then without, to show that the second
// call removes what the first one left behind.
TEST(CacheStatus, WithoutABoardNoStatusSizeOrBatteryRemains)
{
    StandaloneController controller;
    Common::copy_ptr<_CACHE_CONFIG_STATUS> cache = cacheReply();
    ReadArrayControllerInfo::publishCacheStatus(*controller, cache, ReadArrayControllerInfo::IdentifyReply());
    // The 128 units are published doubled, as 256. Without this check the later absence of the
    // size could simply mean that it had never been there.
    ASSERT_EQ(controller.text(ATTR_NAME_CACHE_SIZE_TOTAL), "256");

    cache->bBoardPresent = 0;
    // Valid data is flagged without the configured bit. The state must still appear, since it does
    // not depend on a board being present.
    cache->dwCacheFlags = 0x08;
    ReadArrayControllerInfo::publishCacheStatus(*controller, cache, ReadArrayControllerInfo::IdentifyReply());
    EXPECT_EQ(controller.text(ATTR_NAME_CACHE_BOARD_PRESENT), ATTR_VALUE_CACHE_BOARD_PRESENT_FALSE);
    EXPECT_EQ(controller.text(ATTR_NAME_CACHE_STATE), ATTR_VALUE_CACHE_STATE_VALID_DATA_FOUND_IN_CACHE);
    // The attribute name is added to the message because the trace of a case is missing here and
    // the loop would otherwise not tell which one remained.
    for (const char *gone : {ATTR_NAME_CACHE_STATUS, ATTR_NAME_CACHE_SIZE_TOTAL, ATTR_NAME_BATTERY_STATUS,
                             ATTR_NAME_BATTERY_PACK_COUNT, ATTR_NAME_CACHE_RATIO})
        EXPECT_EQ(controller.text(gone), absent) << gone;
}

// Both masks hold one bit per battery. The charged mask is compared with the battery count, and a
// failed battery outranks the charge state. With a count of zero neither attribute is published,
// whatever the masks say.
TEST(CacheStatus, BatteriesReportTheirStatusAndTheFailedOnes)
{
    struct Case {
        const char *name;
        uint16_t count, charged, failed;
        std::string status;
        std::string failedList;
    };
    // Two batteries need 0x0003 to be fully charged, so 0x0001 falls short. The failed mask is
    // listed by bit position: 0x0005 gives 0 and 2, and 0x8000 gives 15, the last bit of the
    // field. The list is not cut at the count, as index 15 with two batteries shows.
    const Case cases[] = {
        {"all charged", 2, 0x0003, 0, ATTR_VALUE_BATTERY_STATUS_OK, absent},
        {"one of two charged", 2, 0x0001, 0, ATTR_VALUE_BATTERY_STATUS_NOT_FULLY_CHARGED, absent},
        {"two failed", 2, 0x0003, 0x0005, ATTR_VALUE_BATTERY_STATUS_FAILED, "0 2"},
        {"one failed", 2, 0x0003, 0x8000, ATTR_VALUE_BATTERY_STATUS_FAILED, "15"},
        {"no batteries", 0, 0x0003, 0x0005, absent, absent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller;
        Common::copy_ptr<_CACHE_CONFIG_STATUS> cache = cacheReply();
        cache->wBatteryCount = c.count;
        cache->wBatteryStatus = c.charged;
        cache->wFailedBatteries = c.failed;
        ReadArrayControllerInfo::publishCacheStatus(*controller, cache, ReadArrayControllerInfo::IdentifyReply());
        EXPECT_EQ(controller.text(ATTR_NAME_BATTERY_STATUS), c.status);
        std::string indexes = absent;
        // Without the attribute the text stays at the absent marker, so a missing list differs
        // from a list without entries, which would give an empty text.
        if (controller->HasAttribute(ATTR_NAME_BATTERY_FAILED_LIST)) {
            indexes.clear();
            for (const Core::AttributeValue &index :
                 controller->GetAttributeValue(ATTR_NAME_BATTERY_FAILED_LIST).asList())
                indexes += (indexes.empty() ? "" : " ") + std::string(index.toString().c_str());
        }
        EXPECT_EQ(indexes, c.failedList);
    }
}

// Sizes are published as twice the reported units. The transformation memory follows the backed
// size but is capped at 65535 unless a flag, and for ULTHANE also the firmware version, lifts the
// cap.
TEST(CacheSizes, SizesAndTransformationMemoryOfALocalController)
{
    struct Case {
        const char *name;
        const char *controllerName;
        const char *firmware;
        uint8_t percentRead, percentWrite;
        bool capLift;
        uint16_t total, nonBacked;
        std::string read, backed, nonBackedText, transformation, updateRequired;
    };
    // With 100 units in total and 20 unbacked, (100 - 20) * 2 = 160 is backed and 20 * 2 = 40 is
    // not. The read size needs a split under 99: 50 + 40 shows it, 60 + 39 does not. 40000 units
    // give 80000, cut to 65535 while the cap holds. With 120 unbacked out of 100 the backed size
    // is 0 and must not wrap around to a large unsigned number.
    const Case cases[] = {
        {"a split under 99 shows both sizes", ATTR_VALUE_CONTROLLER_NAME_KOLVISH, "5.20", 50, 40, false, 100, 20, "40",
         "160", "40", "160", ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_FALSE},
        {"60 and 39 make 99: no read size", ATTR_VALUE_CONTROLLER_NAME_KOLVISH, "5.20", 60, 39, false, 100, 20, absent,
         "160", "40", "160", ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_FALSE},
        {"capped transformation memory", ATTR_VALUE_CONTROLLER_NAME_KOLVISH, "5.20", 60, 40, false, 40000, 0, absent,
         "80000", "0", "65535", ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_FALSE},
        {"the cap lifted", ATTR_VALUE_CONTROLLER_NAME_KOLVISH, "5.17", 60, 40, true, 40000, 0, absent, "80000", "0",
         "80000", ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_TRUE},
        {"old ULTHANE firmware keeps the cap", ATTR_VALUE_CONTROLLER_NAME_ULTHANE, "1.20", 60, 40, true, 40000, 0,
         absent, "80000", "0", "65535", ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_TRUE},
        {"newer ULTHANE firmware does not", ATTR_VALUE_CONTROLLER_NAME_ULTHANE, "2.10", 60, 40, true, 40000, 0, absent,
         "80000", "0", "80000", ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_FALSE},
        {"more unbacked memory than memory backs nothing", ATTR_VALUE_CONTROLLER_NAME_KOLVISH, "5.20", 60, 40, false,
         100, 120, absent, "0", "240", "0", ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneController controller;
        // Name and firmware version have to be set before publishing, since both the cap and the
        // surface analysis result depend on them: KOLVISH needs an update at 5.17 but not at 5.20,
        // ULTHANE at 1.20 but not at 2.10.
        controller.set(ATTR_NAME_CONTROLLER_NAME, c.controllerName);
        controller.set(ATTR_NAME_FIRMWARE_VERSION, c.firmware);
        Common::copy_ptr<_CACHE_CONFIG_STATUS> cache = cacheReply();
        cache->bPercentReadCache = c.percentRead;
        cache->bPercentWriteCache = c.percentWrite;
        // The same in every case, so a missing read size follows from the percentages and not from
        // a zero here.
        cache->wReadCacheSize = 20;
        cache->wTotalMemorySize = c.total;
        cache->wNonBatteryBackedMemorySize = c.nonBacked;
        ReadArrayControllerInfo::IdentifyReply identify;
        // The flag alone is not enough for ULTHANE: with 0x04 set, firmware 1.20 still gives 65535
        // and 2.10 gives 80000.
        identify->bControllerFlags = c.capLift ? 0x04 : 0;
        ReadArrayControllerInfo::publishCacheStatus(*controller, cache, identify);
        EXPECT_EQ(controller.text(ATTR_NAME_CACHE_SIZE_READ), c.read);
        EXPECT_EQ(controller.text(ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC), c.backed);
        EXPECT_EQ(controller.text(ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC), c.nonBackedText);
        EXPECT_EQ(controller.text(ATTR_NAME_TRANSFORMATION_CACHE_SIZE), c.transformation);
        EXPECT_EQ(controller.privateText(ATTR_NAME_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE), c.updateRequired);
    }
}

} // namespace
