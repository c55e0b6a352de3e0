/*
 * Reads one physical drive by sending an identify command to its owning controller and turning the
 * reply into attributes of the drive. A visit finds the controllers first, since their
 * capabilities decide how fields are read and which steps run. Interface, authentication, wear,
 * location and the MNP statistics are handled whether or not the identify succeeded. A failed
 * identify then ends in a failed status, while a good one goes on to status, identity, phy count
 * and multi-domain status. The returned value is the same in both cases, so the outcome shows only
 * in the attributes and the unread mark.
 */
#include "operations/discovery/ReadPhysicalDriveInfo.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/UnreadValueMark.h"
#include "operations/discovery/DriveAuthentication.h"
#include "operations/discovery/FilterSASControllerFeatures.h"
#include "operations/discovery/MNPStatisticRows.h"
#include "operations/discovery/PhysicalDriveLocation.h"
#include "operations/discovery/PhysicalDriveStatus.h"
#include "operations/discovery/SolidStateWear.h"
#include "operations/discovery/TransferRateModes.h"

#include "commands/SenseMNPStatistics.h"
#include "core/DeviceFinder.h"
#include "core/UniqueIdTag.h"
#include "foundation/HexText.h"
#include "foundation/TextUtilities.h"
#include "schema/FindController.h"
#include "schema/IdentifyPhysicalDevice.h"

#include <algorithm>
#include <cstring>

namespace Operations {

namespace {

// Added to the device number when the owning controller lacks the SAS features or there is none,
// so device 5 is addressed as 133.
constexpr uint16_t kWithoutSASFeatures = 128;
// The 32-bit block count is full at this value, and the real count may be in the 64-bit field.
constexpr uint32_t kAllBlocks = 0xFFFFFFFF;
constexpr uint8_t kParallel = 0;
constexpr uint8_t kSata = 1;
constexpr uint8_t kSas = 2;
constexpr uint8_t kNcqCapable = 0x40;
constexpr uint8_t kNcqEnabled = 0x80;
constexpr uint16_t kUnsupportedMember = 0x40;
constexpr unsigned kBlockExponentModulus = 32;

// Later steps write these only under conditions, so each visit removes them first. A drive that
// stops reporting a temperature then shows none instead of the last one read.
const char *const conditionalAttributes[] = {
    ATTR_NAME_ERASE_STATUS,        ATTR_NAME_ERASE_PATTERN,       ATTR_NAME_ERASE_PERCENT_COMPLETE,
    ATTR_NAME_QEV_SUPPORT,         ATTR_NAME_CURRENT_TEMPERATURE, ATTR_NAME_TEMPERATURE_THRESHOLD,
    ATTR_NAME_MAXIMUM_TEMPERATURE,
};

// The two devices the steps consult, found once per visit.
struct Controllers {
    Core::DevicePtr owning;
    Core::DevicePtr array;

    // The owning controller is sought from the drive's parent, and the array controller from the
    // owning one downward. When the first is missing both stay null, and has() and sas() then
    // answer false.
    explicit Controllers(Schema::PhysicalDrive &drive)
    {
        Core::DevicePtr parent = drive.GetParent();
        owning = Schema::FindController(parent);
        if (owning.get() == nullptr)
            return;
        Core::DeviceFinder finder(owning);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
        array = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    }

    // Without an array controller no capability holds.
    bool has(const char *name, const char *trueText) const
    {
        return array.get() != nullptr && array->HasPrivateAttributeValue(name, trueText);
    }

    bool sas() const { return owning.get() != nullptr && FilterSASControllerFeatures().Apply(owning).IsAvailable(); }
};

// The width comes from the array type, so the conversion is bounded by the field and does not
// count on a terminating zero.
template <std::size_t Width>
Common::string textOf(const char (&field)[Width])
{
    return Common::fromFixedField(field, Width);
}

Common::string wwidText(const _PHYSICAL_DRIVE_STATUS &reply)
{
    return Common::toHexString(reply.bWWID, 8, "");
}

// The 64-bit count is used only when the controller supports such drives and the 32-bit count is
// all ones. In every other case the 32-bit value stands, even if it is all ones.
uint64_t blockCount(const _PHYSICAL_DRIVE_STATUS &reply, bool largeCapacity)
{
    const uint32_t blocks = reply.dwTotalBlocks;
    if (largeCapacity && blocks == kAllBlocks)
        return reply.qwBIGTotalBlockCount;
    return blocks;
}

void publishSpeedsAndQueueing(AttributeWriter &writer, Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply)
{
    const uint32_t rpm = reply.dwRPM;
    // Values 0 and 1 are not published as speeds. Others are rounded to the nearest hundred: 7150
    // and 7202 both give 7200. The sum is made in 64 bits so that adding 50 cannot wrap a value
    // near the 32-bit limit.
    if (rpm > 1 && (reply.bDeviceType == kParallel || reply.bDeviceType == kSas))
        writer.number(ATTR_NAME_ROTATIONAL_SPEED, (static_cast<uint64_t>(rpm) + 50) / 100 * 100);
    if (reply.bDeviceType == kParallel)
        ReadPhysicalDriveInfo::PublishTransferRateAndMode(drive, reply);
    if (reply.bDeviceType != kSata)
        return;
    const bool capable = (reply.bEvenMoreDeviceFlags & kNcqCapable) != 0;
    writer.text(ATTR_NAME_NCQ_CAPABLE, capable ? ATTR_VALUE_NCQ_CAPABLE_TRUE : ATTR_VALUE_NCQ_CAPABLE_FALSE);
    // The enabled attribute is written only for a capable drive, so a drive without queueing has
    // no enabled text at all.
    if (capable) {
        writer.text(ATTR_NAME_NCQ_ENABLED, (reply.bEvenMoreDeviceFlags & kNcqEnabled) != 0
                                               ? ATTR_VALUE_NCQ_ENABLED_TRUE
                                               : ATTR_VALUE_NCQ_ENABLED_FALSE);
    }
}

// A reply can be shorter than the record, so each byte counts only if the reply reaches past its
// offset. Zero means no value for all three, and 255 is also left out for the current temperature.
void publishTemperatures(AttributeWriter &writer, const PhysicalDriveReply &reply)
{
    const _PHYSICAL_DRIVE_STATUS &record = reply.record;
    const uint8_t current = record.bCurrentTemperature;
    if (reply.length > offsetof(_PHYSICAL_DRIVE_STATUS, bCurrentTemperature) && current >= 1 && current <= 254)
        writer.number(ATTR_NAME_CURRENT_TEMPERATURE, current);
    if (reply.length > offsetof(_PHYSICAL_DRIVE_STATUS, bTemperatureThreshold) && record.bTemperatureThreshold != 0)
        writer.number(ATTR_NAME_TEMPERATURE_THRESHOLD, record.bTemperatureThreshold);
    if (reply.length > offsetof(_PHYSICAL_DRIVE_STATUS, bMaximumTemperature) && record.bMaximumTemperature != 0)
        writer.number(ATTR_NAME_MAXIMUM_TEMPERATURE, record.bMaximumTemperature);
}

bool isSolidState(const Common::string &interface)
{
    return interface == ATTR_VALUE_INTERFACE_SATA_SSD || interface == ATTR_VALUE_INTERFACE_SAS_SSD;
}

// All ones at the counter's own width mark a missing value. The bytes are copied out because a
// field may not be aligned for its type. The cast after the complement is needed for 16 bits: the
// operand is promoted to int, and -1 would never equal 65535.
template <class Unsigned>
bool isNotAvailable(const unsigned char *field)
{
    Unsigned value;
    std::memcpy(&value, field, sizeof value);
    return value == static_cast<Unsigned>(~Unsigned(0));
}

// Builds the value from the last byte down to the first, so the result does not depend on the byte
// order of the host. The bytes 34 12 in hexadecimal give 0x1234.
uint64_t littleEndian(const unsigned char *field, uint8_t width)
{
    uint64_t value = 0;
    for (uint8_t i = width; i > 0; --i)
        value = (value << 8) | field[i - 1];
    return value;
}

// The width selects the all-ones pattern to compare with. Any width other than 2 or 4 is read as 8
// bytes, so the rows must not use others.
bool counterMissing(const unsigned char *field, uint8_t width)
{
    if (width == 2)
        return isNotAvailable<uint16_t>(field);
    if (width == 4)
        return isNotAvailable<uint32_t>(field);
    return isNotAvailable<uint64_t>(field);
}

} // namespace

ReadPhysicalDriveInfo::ReadPhysicalDriveInfo() : Core::DeviceOperation(7)
{
}

Common::string ReadPhysicalDriveInfo::GetName()
{
    return OPERATION_READ_PHYSICAL_DRIVE_INFO;
}

int ReadPhysicalDriveInfo::GetKind()
{
    return KIND_READ;
}

Core::OperationReturn ReadPhysicalDriveInfo::Visit(Schema::PhysicalDrive &drive)
{
    AttributeWriter writer(drive);
    for (const char *name : conditionalAttributes)
        writer.remove(name);
    const Controllers controllers(drive);
    const bool largeCapacity = controllers.has(ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
                                               ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE);
    Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> payload;
    // A drive that no controller holds (one outside the tree) cannot be asked, and reads as failed.
    const bool identified = controllers.owning.get() != nullptr &&
                            Schema::IdentifyPhysicalDevice(controllers.owning, drive, drive.GetDeviceNumber(), payload,
                                                           Core::UniqueIdTag::kPhysicalDrive)
                                .IsSuccess();
    // Wrapped even after a failed identify, because the steps before the failure branch still take
    // the record and its interface from it.
    const PhysicalDriveReply reply(payload);
    const _PHYSICAL_DRIVE_STATUS &record = reply.record;
    const Common::string interface = Schema::PhysicalDrive::DecodeInterface(payload);
    writer.text(ATTR_NAME_INTERFACE, interface);
    if (controllers.has(ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT,
                        ATTR_VALUE_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT_TRUE))
        PublishDriveAuthentication(drive, record);
    // Needs both the controller's support and a solid-state interface, so the interface must be
    // decoded before this test.
    if (controllers.has(ATTR_NAME_GASGAUGE_SUPPORTED, ATTR_VALUE_GASGAUGE_SUPPORTED_TRUE) && isSolidState(interface))
        PublishIdentifiedWear(drive, record);
    const DriveLocationContext where{
        controllers.sas(),
        controllers.owning.get() != nullptr &&
            controllers.owning->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM),
        controllers.has(ATTR_NAME_MULTI_PATH_SUPPORTED, ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE)};
    PublishDriveLocation(drive, record, where);
    // Sends a command of its own, so it does not depend on the identify result.
    PublishMNPStatistics(controllers.owning, drive);
    // A drive whose identify failed is published as failed, as it always was; a write must not take
    // that for a drive that failed, nor plan without its size.
    if (controllers.owning.get() != nullptr)
        UnreadValueMark::RecordNumbered(drive, "physical drive", drive.GetDeviceNumber(), !identified);
    if (!identified) {
        PublishFailedIdentifyStatus(drive, record);
        return Core::OperationReturn();
    }
    // Computed only after the failure branch, as the status and identity steps both need the size
    // from a valid reply and must agree on it.
    const uint64_t blocks = blockCount(record, largeCapacity);
    PublishIdentifiedStatus(drive, drive, drive.GetDeviceNumber(), record, blocks);
    PublishIdentity(drive, reply, blocks);
    PublishPhyCount(drive, record, where);
    PublishMultiDomainStatus(drive, record);
    return Core::OperationReturn();
}

void ReadPhysicalDriveInfo::PublishIdentity(Core::Device &drive, const PhysicalDriveReply &reply, uint64_t blocks)
{
    const _PHYSICAL_DRIVE_STATUS &record = reply.record;
    AttributeWriter writer(drive);
    writer.number(ATTR_NAME_TOTAL_BLOCKS, blocks);
    writer.number(ATTR_NAME_RIS_BLOCKS, record.dwReservedBlocks);
    const uint16_t blockSize = record.wBlockSize;
    writer.number(ATTR_NAME_BLOCK_SIZE, blockSize);
    // The exponent is taken modulo 32, as the array read takes it, so no shift passes the width.
    const unsigned exponent = record.bLogicalBlocksPerPhysicalBlock % kBlockExponentModulus;
    // The native size is the logical size shifted by the exponent: 512 with exponent 3 gives 4096,
    // and an exponent of 35 is first reduced to 3.
    writer.number(ATTR_NAME_NATIVE_BLOCK_SIZE, static_cast<uint32_t>(uint32_t{blockSize} << exponent));
    writer.text(ATTR_NAME_DRIVE_MODEL, textOf(record.sDriveModel));
    writer.text(ATTR_NAME_SERIAL_NUMBER, textOf(record.sDriveSerialNumber));
    writer.text(ATTR_NAME_WWID, wwidText(record));
    writer.text(ATTR_NAME_FIRMWARE_REVISION, textOf(record.sDriveFirmwareRevision));
    writer.text(ATTR_NAME_STAMPED, record.bVelmorDriveStamped != 0 ? ATTR_VALUE_STAMPED_YES : ATTR_VALUE_STAMPED_NO);
    writer.text(ATTR_NAME_LAST_FAILURE_REASON,
                Schema::PhysicalDrive::DecodeLastFailureReason(record.bLastFailureReason));
    publishSpeedsAndQueueing(writer, drive, record);
    writer.text(ATTR_NAME_UNSUPPORTED_CONFIG_MEMBER, (record.wExtraDeviceFlags & kUnsupportedMember) != 0
                                                         ? ATTR_VALUE_UNSUPPORTED_CONFIG_MEMBER_TRUE
                                                         : ATTR_VALUE_UNSUPPORTED_CONFIG_MEMBER_FALSE);
    publishTemperatures(writer, reply);
}

void ReadPhysicalDriveInfo::PublishTransferRateAndMode(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply)
{
    const uint8_t flags = reply.bDeviceFlags;
    const uint8_t more = reply.bYetMoreDeviceFlags;
    // Gathers six scattered flag bits into one table index from 0 to 63. Device flags 0x48 give 2
    // + 4, and 0x01 in the other byte adds 16, so the index is 22.
    const unsigned index = ((flags & 0x04) ? 1u : 0u) | ((flags & 0x08) ? 2u : 0u) | ((flags & 0x40) ? 4u : 0u) |
                           ((flags & 0x80) ? 8u : 0u) | ((more & 0x01) ? 16u : 0u) | ((more & 0x08) ? 32u : 0u);
    const TransferRateMode *row = FindTransferRateMode(index);
    // A combination without a row leaves both attributes unwritten, so rate and mode are published
    // together or not at all.
    if (row == nullptr)
        return;
    AttributeWriter writer(drive);
    writer.text(ATTR_NAME_TRANSFER_RATE, row->rate);
    writer.text(ATTR_NAME_TRANSFER_MODE, row->mode);
}

void ReadPhysicalDriveInfo::PublishMNPStatistics(const Core::DevicePtr &owningController, Schema::PhysicalDrive &drive)
{
    uint16_t number = drive.GetDeviceNumber();
    // The null test comes first so that the feature filter is applied only to a controller that
    // exists.
    if (owningController.get() == nullptr || !FilterSASControllerFeatures().Apply(owningController).IsAvailable())
        number = static_cast<uint16_t>(number + kWithoutSASFeatures);
    SenseMNPStatistics sense(number, 0, 2);
    // A failed command leaves the statistics attributes untouched and does not affect the rest of
    // the visit.
    if (!sense.execute(drive))
        return;
    const Common::copy_ptr<_SENSE_MNP_STATISTICS> &payload = sense.payload();
    _SENSE_MNP_STATISTICS record{};
    // Copies no more than the reply holds and no more than the record can take. The record is
    // zeroed beforehand, so fields beyond a short reply read as zero.
    std::memcpy(&record, payload.get(), std::min<std::size_t>(payload.length(), sizeof record));
    const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
    AttributeWriter writer(drive);
    // The division by 60 drops the remainder, so a raw 150 is published as 2.
    writer.number(kMNPServiceTimeRow.name, littleEndian(bytes + kMNPServiceTimeRow.offset, 4) / 60);
    for (const MNPStatisticRow &row : kMNPCounterRows) {
        // A counter marked missing is skipped, so its all-ones pattern is not published as a huge
        // number.
        if (!counterMissing(bytes + row.offset, row.width))
            writer.number(row.name, littleEndian(bytes + row.offset, row.width));
    }
}

} // namespace Operations
