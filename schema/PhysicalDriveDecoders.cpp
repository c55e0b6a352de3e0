/*
 * Turns code bytes of controller replies into attribute texts by looking them up in tables, each
 * lookup with a fallback for codes that its table lacks. The interface takes two steps: the device
 * type gives a plain name, then signs of a solid-state drive may replace it through a second
 * table.
 */
#include "schema/PhysicalDrive.h"

#include "schema/CodeText.h"
#include "schema/ReplyField.h"
#include "schema/Vocabulary.h"

#include <cstddef>
#include <cstdint>

namespace Schema {

namespace {

const CodeText deviceTypes[] = {
    {0, ATTR_VALUE_INTERFACE_PARALLEL},    {1, ATTR_VALUE_INTERFACE_SATA},
    {2, ATTR_VALUE_INTERFACE_SAS},         {3, ATTR_VALUE_INTERFACE_SATA_LOGICAL},
    {4, ATTR_VALUE_INTERFACE_SAS_LOGICAL}, {5, ATTR_VALUE_INTERFACE_EXPANDER},
    {6, ATTR_VALUE_INTERFACE_SEP},         {7, ATTR_VALUE_INTERFACE_CONTROLLER},
    {8, ATTR_VALUE_INTERFACE_SMP},         {255, ATTR_VALUE_INTERFACE_PHY_NOT_CONNECTED},
};

// The codes of the SAS standard's negotiated physical link rate.
const CodeText linkRates[] = {
    {1, ATTR_VALUE_NEGOTIATED_LINK_RATE_PHY_DISABLED},      {2, ATTR_VALUE_NEGOTIATED_LINK_RATE_NEGOTIATION_FAILED},
    {3, ATTR_VALUE_NEGOTIATED_LINK_RATE_SATA_SPIN_UP_HOLD}, {8, ATTR_VALUE_NEGOTIATED_LINK_RATE_1_5_GBPS},
    {9, ATTR_VALUE_NEGOTIATED_LINK_RATE_3_0_GBPS},          {10, ATTR_VALUE_NEGOTIATED_LINK_RATE_6_0_GBPS},
};

// Solid-state drives of the two serial interfaces have interface values of their own.
const CodeText solidStateInterfaces[] = {
    {1, ATTR_VALUE_INTERFACE_SATA_SSD},
    {2, ATTR_VALUE_INTERFACE_SAS_SSD},
    {3, ATTR_VALUE_INTERFACE_SATA_SSD},
    {4, ATTR_VALUE_INTERFACE_SAS_SSD},
};

// An RPM of 1 is a marker here, not a speed.
constexpr uint32_t kSolidStateRpm = 1;
constexpr uint16_t kSolidStateFlag = 0x20;

} // namespace

Common::string PhysicalDrive::DecodeDeviceType(const unsigned char &code)
{
    return decodeCode(deviceTypes, code, ATTR_VALUE_INTERFACE_UNKNOWN);
}

Common::string PhysicalDrive::DecodeInterface(const Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> &reply)
{
    // The fields are read one by one through replyField, so a null or short reply gives zeros:
    // type 0, RPM 0 and no flags, which decodes as the parallel interface.
    const auto deviceType = replyField<uint8_t>(reply, offsetof(_PHYSICAL_DRIVE_STATUS, bDeviceType));
    const auto rpm = replyField<uint32_t>(reply, offsetof(_PHYSICAL_DRIVE_STATUS, dwRPM));
    const auto flags = replyField<uint16_t>(reply, offsetof(_PHYSICAL_DRIVE_STATUS, wExtraDeviceFlags));
    const Common::string interface = DecodeDeviceType(deviceType);
    // Either sign is enough: RPM 1 with flags 0, or RPM 0 with flags 0x30, since 0x30 & 0x20 is
    // 0x20.
    if (rpm != kSolidStateRpm && (flags & kSolidStateFlag) == 0)
        return interface;
    // Types without a solid-state form fall back to the plain name: type 2 becomes the SAS
    // solid-state value, type 5 stays an expander.
    return decodeCode(solidStateInterfaces, deviceType, interface.c_str());
}

Common::string PhysicalDrive::DecodeNegotiatedLinkRate(const unsigned char &code)
{
    return decodeCode(linkRates, code, ATTR_VALUE_NEGOTIATED_LINK_RATE_UNKNOWN);
}

} // namespace Schema
