/*
 * Lists the drives attached to a controller of another family and identifies each by commands sent
 * to the drive itself. Visit makes a drive object around the library's handle, picks
 * identifySASDrive or identifySATADrive by protocol, and publishes the object only if that
 * function accepts it. The SAS path first asks which vital product data pages exist and then reads
 * those it needs; the SATA path takes everything from one IDENTIFY reply. Both set the identity
 * before the drive is published.
 */
#include "operations/discovery/DiscoverNonPellisArrayPhysicalDrive.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/discovery/DriveRead.h"

#include "foundation/ByteOrder.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"
#include "schema/NonPellisArrayController.h"
#include "schema/NonPellisArrayPhysicalDrive.h"
#include "transport/ATAIdentify.h"
#include "transport/SCSIIdentify.h"
#include "transport/SCSIModeSense.h"
#include "transport/SCSIReadCapacity10.h"
#include "transport/SCSIReadCapacity16.h"
#include "transport/SCSIReadVPDPage.h"
#include "transport/VPDPage80.h"
#include "transport/VPDPage83.h"
#include "transport/enumerators/AttachedDriveIterator.h"

#include <cstring>

namespace Operations {

namespace {

using DrivePtr = Common::shared_ptr<Schema::NonPellisArrayPhysicalDrive>;

constexpr uint8_t kSAS = 1;
constexpr uint8_t kSATA = 2;
constexpr uint8_t kSATAToo = 3;

constexpr uint32_t kInquiryLength = 96;
constexpr uint32_t kPageListLength = 96;
constexpr uint32_t kPageListEnd = 92;
constexpr unsigned char kSerialNumberPage = 0x80;
constexpr unsigned char kIdentificationPage = 0x83;
constexpr unsigned char kCharacteristicsPage = 0xB1;
constexpr uint32_t kCharacteristicsLength = 64;
constexpr unsigned char kRigidDiskPage = 0x04;
constexpr uint32_t kModeSenseLength = 32;
// READ CAPACITY (10) returns this value when the last block address does not fit its 32-bit field;
// readBlocks then turns to the 16-byte command.
constexpr uint32_t kLastBlockOfLargeDrives = 0xFFFFFFFF;
constexpr uint32_t kSmallBlock = 512;
// A rotation rate of 1 names a medium that does not rotate.
constexpr uint16_t kSolidState = 1;

constexpr uint8_t kBinaryCodeSet = 1;
constexpr uint8_t kNAA = 3;
constexpr int kWWIDBytes = 8;

// Pages the drive says it supports. All stay false when the list cannot be read, which makes
// identifySASDrive refuse the drive for want of a WWID.
struct SupportedPages {
    bool serialNumber = false;
    bool identification = false;
    bool characteristics = false;
};

uint16_t bigEndian16(const unsigned char *bytes)
{
    // SCSI sends the high byte first: 0x1C, 0x20 gives 0x1C20, or 7200.
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

SupportedPages readSupportedPages(SCSIDevice &drive)
{
    SupportedPages pages;
    unsigned char reply[kPageListLength] = {};
    SCSIReadVPDPage list(reply, sizeof reply, 0);
    if (!readFromDrive(list, drive))
        return pages;
    // Bytes 2 and 3 count the page codes that follow the four-byte header, so a count of 5 gives
    // an end of 9 and codes at 4 to 8. The loop's other bound keeps a large count from running off
    // the buffer.
    const uint32_t end = 4u + bigEndian16(reply + 2);
    for (uint32_t at = 4; at < kPageListEnd && at < end; ++at) {
        pages.serialNumber |= reply[at] == kSerialNumberPage;
        pages.identification |= reply[at] == kIdentificationPage;
        pages.characteristics |= reply[at] == kCharacteristicsPage;
    }
    return pages;
}

// The second descriptor names the drive's port; the first, its logical unit, is passed over.
Common::string readWWID(SCSIDevice &drive)
{
    VPDPage83 page;
    if (!readFromDrive(page, drive))
        return Common::string();
    auto descriptor = page.begin();
    // The first test guards the increment, since an empty list must not be stepped past its end.
    if (descriptor == page.end() || ++descriptor == page.end())
        return Common::string();
    // Only a binary NAA identifier of at least eight bytes counts; a longer one is cut to its
    // first eight, giving 16 hex digits.
    if (descriptor->codeSet != kBinaryCodeSet || descriptor->identifierType != kNAA ||
        descriptor->identifierLength < kWWIDBytes)
        return Common::string();
    return Common::toHexString(descriptor->identifier.c_str(), kWWIDBytes, Common::string());
}

// The page length is one byte: the serial never reaches past the 255-byte reply's end, which
// the page length would for lengths above 251.
Common::string readSerialNumber(SCSIDevice &drive)
{
    unsigned char reply[VPDPage80::kReplyLength] = {};
    VPDPage80 page(reply);
    if (!readFromDrive(page, drive))
        return Common::string();
    const uint32_t length = std::min<uint32_t>(reply[3], VPDPage80::kReplyLength - 4);
    return Common::string(reinterpret_cast<const char *>(reply + 4), length).trimRight();
}

// Takes the rate from the characteristics page when the drive lists it, else from the rigid disk
// mode page. A failed read gives 0, which identifySASDrive treats like a rotating drive.
uint16_t readRotationRate(SCSIDevice &drive, bool characteristicsPage)
{
    if (characteristicsPage) {
        unsigned char reply[kCharacteristicsLength] = {};
        SCSIReadVPDPage page(reply, sizeof reply, kCharacteristicsPage);
        return readFromDrive(page, drive) ? bigEndian16(reply + 4) : 0;
    }
    unsigned char reply[kModeSenseLength] = {};
    SCSIModeSense sense(reply, sizeof reply, kRigidDiskPage, 0);
    // The page is expected after eight bytes of header, and the mask strips the two flag bits
    // above the page code. The rate lies 20 bytes into the page, hence offset 28 in the reply.
    if (!readFromDrive(sense, drive) || (reply[8] & 0x3F) != kRigidDiskPage)
        return 0;
    return bigEndian16(reply + 28);
}

// In 512-byte blocks, whatever the drive's own block length.
uint64_t scaledBlocks(uint64_t lastBlock, uint32_t blockLength)
{
    // Capacity replies name the last block's address, so the count is one more. A last block of
    // 999 with 4096-byte blocks gives 1000 * 4096 / 512 = 8000. Multiplying comes first because
    // dividing 520 by 512 first would round to 1 and lose the difference.
    const uint64_t blocks = lastBlock + 1;
    return blockLength > kSmallBlock ? blocks * blockLength / kSmallBlock : blocks;
}

// A failed read gives 0, which does not stop identifySASDrive from accepting the drive.
uint64_t readBlocks(SCSIDevice &drive)
{
    unsigned char short10[SCSIReadCapacity10::kReplyLength] = {};
    SCSIReadCapacity10 capacity(0, short10);
    if (!readFromDrive(capacity, drive))
        return 0;
    uint32_t lastBlock, blockLength;
    std::memcpy(&lastBlock, short10, 4);
    std::memcpy(&blockLength, short10 + 4, 4);
    if (lastBlock != kLastBlockOfLargeDrives)
        return scaledBlocks(lastBlock, blockLength);
    unsigned char long16[SCSIReadCapacity16::kReplyLength] = {};
    SCSIReadCapacity16 large(0, long16);
    if (!readFromDrive(large, drive))
        return 0;
    uint64_t largeLastBlock;
    std::memcpy(&largeLastBlock, long16, 8);
    std::memcpy(&blockLength, long16 + 8, 4);
    return scaledBlocks(largeLastBlock, blockLength);
}

bool identifySASDrive(Schema::NonPellisArrayPhysicalDrive &drive)
{
    unsigned char inquiry[kInquiryLength] = {};
    SCSIIdentify identify(inquiry, sizeof inquiry);
    // A first INQUIRY byte of zero means a connected direct-access block device; tapes, enclosures
    // and the like are refused.
    if (!readFromDrive(identify, drive) || inquiry[0] != 0)
        return false;
    const Common::string model = Common::string(reinterpret_cast<const char *>(inquiry + 16), 16).trimRight();
    const Common::string revision = Common::string(reinterpret_cast<const char *>(inquiry + 32), 4).trimRight();
    const SupportedPages pages = readSupportedPages(drive);
    const Common::string wwid = pages.identification ? readWWID(drive) : Common::string();
    const Common::string serial = pages.serialNumber ? readSerialNumber(drive) : Common::string();
    const uint16_t rotation = readRotationRate(drive, pages.characteristics);
    const uint64_t blocks = readBlocks(drive);
    // The WWID is the drive's identity on this path, so the check stands before the first write to
    // the object.
    if (wwid.empty())
        return false;
    drive.SetIdentity(wwid);
    AttributeWriter writer(drive);
    writer.text(ATTR_NAME_WWID, wwid);
    writer.text(ATTR_NAME_INTERFACE, rotation == kSolidState ? ATTR_VALUE_INTERFACE_SAS_SSD : ATTR_VALUE_INTERFACE_SAS);
    writer.text(ATTR_NAME_DRIVE_MODEL, model);
    writer.text(ATTR_NAME_SERIAL_NUMBER, serial);
    writer.text(ATTR_NAME_FIRMWARE_REVISION, revision);
    writer.number(ATTR_NAME_TOTAL_BLOCKS, blocks);
    return true;
}

Common::string identifyText(const unsigned char *data, int first, int length)
{
    return Common::string(reinterpret_cast<const char *>(data + first), length);
}

// A drive that names neither a world wide name nor a serial number is still a drive of its own:
// it is told apart by where the controller lists it, so two of them never merge into one.
Common::string fallbackIdentity(const Schema::NonPellisArrayController &controller, uint32_t index)
{
    return const_cast<Schema::NonPellisArrayController &>(controller).GetUniqueId() + ",#" + Common::toString(index);
}

bool identifySATADrive(Schema::NonPellisArrayPhysicalDrive &drive, const Schema::NonPellisArrayController &controller,
                       uint32_t index)
{
    ATAIdentify identify;
    // A drive that does not answer IDENTIFY is the one case refused on this path.
    if (!identify.execute(drive))
        return false;
    const unsigned char *data = identify.getBuffer();
    const Common::string worldWideName = Common::toHexString(data + 216, 8, Common::string());
    const Common::string serial = identifyText(data, 20, 20).trim();
    AttributeWriter writer(drive);
    if (worldWideName != "0000000000000000") {
        drive.SetIdentity(worldWideName);
        writer.text(ATTR_NAME_WWID, worldWideName);
    } else {
        // The serial number is preferred to the list index, since it belongs to the drive and not
        // to its place on the controller.
        drive.SetIdentity(serial.empty() ? fallbackIdentity(controller, index) : serial);
    }
    // ATA words come low byte first, the reverse of bigEndian16: bytes 1 and 0 give 1, a solid
    // state drive.
    const uint16_t rotation = static_cast<uint16_t>(data[434] | data[435] << 8);
    writer.text(ATTR_NAME_INTERFACE,
                rotation == kSolidState ? ATTR_VALUE_INTERFACE_SATA_SSD : ATTR_VALUE_INTERFACE_SATA);
    uint64_t blocks;
    std::memcpy(&blocks, data + 200, sizeof blocks);
    writer.number(ATTR_NAME_TOTAL_BLOCKS, blocks);
    writer.text(ATTR_NAME_DRIVE_MODEL, identifyText(data, 54, 40).trim());
    writer.text(ATTR_NAME_SERIAL_NUMBER, serial);
    Common::string firmware = identifyText(data, 46, 8).trimRight();
    // A revision that fills all eight characters is cut to its last four, so "ABCDEFGH" becomes
    // "EFGH"; a shorter one is kept whole.
    if (firmware.size() == 8)
        firmware = firmware.substr(4, 4);
    writer.text(ATTR_NAME_FIRMWARE_REVISION, firmware);
    return true;
}

} // namespace

DiscoverNonPellisArrayPhysicalDrive::DiscoverNonPellisArrayPhysicalDrive() : Core::DeviceOperation(7)
{
}

Common::string DiscoverNonPellisArrayPhysicalDrive::GetName()
{
    return OPERATION_DISCOVER_NON_PELLISARRAY_PHYSICAL_DRIVES;
}

int DiscoverNonPellisArrayPhysicalDrive::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverNonPellisArrayPhysicalDrive::Visit(Schema::NonPellisArrayController &controller)
{
    const AttachedDriveIterator drives(static_cast<ConcreteSCSIDevice &>(controller).getHandle());
    for (void *handle : drives) {
        const AttachedDriveIterator::Drive found = drives.getInfo(handle);
        OstrelDeviceRecord record;
        record.handle = handle;
        // The object exists before it is identified because the identify functions send their
        // commands through it; a refused one is released at the end of the round.
        const DrivePtr drive(new Schema::NonPellisArrayPhysicalDrive(record));
        // Stays false for a protocol other than the three tested below, so such a drive is not
        // published.
        bool accepted = false;
        if (found.protocol == kSAS)
            accepted = identifySASDrive(*drive);
        else if (found.protocol == kSATA || found.protocol == kSATAToo)
            accepted = identifySATADrive(*drive, controller, found.index);
        if (accepted)
            Publish(&controller, drive);
    }
    return Core::OperationReturn();
}

} // namespace Operations
