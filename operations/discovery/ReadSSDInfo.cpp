/*
 * Reads the wear log of a solid-state drive by one of two routes and publishes what it finds. The
 * interface attribute, which must be set beforehand, picks the route: a SAS drive is asked for its
 * supported log pages, a SATA drive for its log directory. Both answers become the same 256-entry
 * table of kept logs, which decides whether the wear log is requested, and one function publishes
 * that log for both routes.
 */
#include "operations/discovery/ReadSSDInfo.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DriveRead.h"
#include "operations/discovery/SolidStateWear.h"

#include "core/Filter.h"
#include "foundation/Any.h"
#include "foundation/ByteOrder.h"
#include "foundation/NumberText.h"
#include "schema/NonPellisArrayPhysicalDrive.h"
#include "schema/PhysicalDrive.h"
#include "transport/ATAReadLogExt.h"
#include "transport/ReadSupportedLogPages.h"
#include "transport/ReadWLLPage.h"
#include "transport/ReadWLLSmartPageParam0.h"
#include "transport/ReadWLLSmartPageParam4.h"
#include "transport/SCSIATAReadLogExt.h"

#include <cstdio>

namespace Operations {

namespace {

constexpr unsigned kWearLog = 0x36;
constexpr unsigned kInformationalExceptions = 0x2F;
constexpr unsigned char kLogDirectory = 0;
constexpr unsigned char kWearLogAddress = 0xB6;
constexpr uint16_t kSector = 512;
// This and the next two are byte offsets into the wear log, each the start of a big-endian 16-bit
// field.
constexpr std::size_t kHoursAt = 18;
constexpr std::size_t kEnduranceAt = 26;
constexpr std::size_t kFullAt = 28;
constexpr uint16_t kFull = 0xFFFF;
constexpr unsigned char kWearOutSense = 0x5D;
constexpr unsigned char kWearOutQualifier = 0x73;
// This offset and the next index two different replies, parameter 0 and parameter 4, so their
// equal values are independent.
constexpr std::size_t kSenseAt = 8;
constexpr std::size_t kCyclesAt = 8;

bool isSSD(Core::Device &drive, const char *interface)
{
    return drive.HasAttributeValue(ATTR_NAME_INTERFACE, interface);
}

// The high byte is promoted to int before the shift, so nothing is lost: 0x01, 0x2C gives 300.
uint16_t bigEndian16(const unsigned char *bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// "%02x " for every log the drive keeps, in ascending order.
Common::string logList(const bool (&kept)[256])
{
    Common::string list;
    for (unsigned page = 0; page < 256; ++page) {
        if (!kept[page])
            continue;
        // Two hex digits, a space and the terminator fill the four bytes exactly, as pages end at
        // 0xFF. Pages 0x00 and 0x36 give "00 36 ", with the trailing space.
        char text[4];
        std::snprintf(text, sizeof text, "%02x ", page);
        list += text;
    }
    return list;
}

void publishLogList(Core::Device &drive, const bool (&kept)[256])
{
    AttributeWriter(drive).privateValue(ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST, Common::Any(logList(kept)));
}

void publishSupported(Core::Device &drive, bool read)
{
    AttributeWriter(drive).text(ATTR_NAME_EXINFO_SUPPORTED,
                                read ? ATTR_VALUE_EXINFO_SUPPORTED_TRUE : ATTR_VALUE_EXINFO_SUPPORTED_FALSE);
}

// The same layout in the SCSI page and the ATA log sector.
void publishWearLog(Core::Device &drive, const unsigned char *log)
{
    // The endurance field counts hundredths: a raw 1250 is passed on as 12.5. Dividing by 100.0
    // rather than 100 keeps the fraction.
    PublishWearEstimate(drive, bigEndian16(log + kHoursAt), bigEndian16(log + kEnduranceAt) / 100.0);
    AttributeWriter(drive).text(ATTR_NAME_EXINFO_LOG_FULL, bigEndian16(log + kFullAt) == kFull
                                                               ? ATTR_VALUE_EXINFO_LOG_FULL_TRUE
                                                               : ATTR_VALUE_EXINFO_LOG_FULL_FALSE);
}

// Makes two independent reads: when the first fails, the trip attribute is not written but the
// power cycles are still asked for.
void readInformationalExceptions(SCSIDevice &device, Core::Device &drive)
{
    AttributeWriter writer(drive);
    unsigned char sense[ReadWLLSmartPageParam0::kReplyLength] = {};
    ReadWLLSmartPageParam0 exception(sense);
    if (readFromDrive(exception, device)) {
        // Code and qualifier must both match; any other exception is published as FALSE.
        const bool tripped = sense[kSenseAt] == kWearOutSense && sense[kSenseAt + 1] == kWearOutQualifier;
        writer.text(ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT,
                    tripped ? ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE
                            : ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE);
    }
    unsigned char cycles[ReadWLLSmartPageParam4::kReplyLength] = {};
    ReadWLLSmartPageParam4 counter(cycles);
    if (readFromDrive(counter, device))
        writer.number(ATTR_NAME_EXINFO_POWER_CYCLES,
                      Common::makeBigEndian32(cycles[kCyclesAt], cycles[kCyclesAt + 1], cycles[kCyclesAt + 2],
                                              cycles[kCyclesAt + 3]));
}

void readSAS(SCSIDevice &device, Core::Device &drive)
{
    unsigned char bits[32] = {};
    ReadSupportedLogPages list(bits);
    // Without the page list nothing at all is published, not even the supported flag.
    if (!readFromDrive(list, device))
        return;
    bool kept[256] = {};
    // The list is a bitmap with the lowest bit first: page 0x36 is 54, so it is bit 6 of byte 6.
    for (unsigned page = 0; page < 256; ++page)
        kept[page] = (bits[page / 8] & (1u << (page % 8))) != 0;
    publishLogList(drive, kept);
    // Stays false both when the page is not kept and when reading it fails, so the supported flag
    // is FALSE in either case.
    bool read = false;
    if (kept[kWearLog]) {
        unsigned char log[ReadWLLPage::kReplyLength] = {};
        ReadWLLPage page(log);
        read = readFromDrive(page, device);
        if (read)
            publishWearLog(drive, log);
    }
    publishSupported(drive, read);
    // Depends only on the page list, so it also runs when the wear log was missing or failed.
    if (kept[kInformationalExceptions])
        readInformationalExceptions(device, drive);
}

// readLog reads one sector of an ATA log.
template <typename ReadLog>
void readSATA(Core::Device &drive, ReadLog readLog)
{
    unsigned char directory[kSector] = {};
    if (!readLog(kLogDirectory, directory))
        return;
    bool kept[256] = {};
    // Each address has a two-byte entry, so 256 entries fill the 512-byte sector exactly; 0xB6 is
    // 182, at bytes 364 and 365. A nonzero entry means the log is kept, and testing both bytes
    // makes their order irrelevant.
    for (unsigned address = 0; address < 256; ++address)
        kept[address] = directory[2 * address] != 0 || directory[2 * address + 1] != 0;
    publishLogList(drive, kept);
    unsigned char log[kSector] = {};
    // The directory is tested first, so a log that it does not list is never requested.
    const bool read = kept[kWearLogAddress] && readLog(kWearLogAddress, log);
    if (read)
        publishWearLog(drive, log);
    publishSupported(drive, read);
}

// A SATA drive's logs go through its controller's ATA pass-through or straight to it, as the drive
// is reached.
template <typename ReadLogExt, typename Drive>
void readSSD(Drive &drive)
{
    if (isSSD(drive, ATTR_VALUE_INTERFACE_SAS_SSD)) {
        // The same object is passed twice, as the SCSI device to send to and as the holder of the
        // attributes.
        readSAS(drive, drive);
        return;
    }
    if (!isSSD(drive, ATTR_VALUE_INTERFACE_SATA_SSD))
        return;
    // Hides the command type from readSATA. The single sector requested matches the kSector
    // buffers that readSATA passes in.
    readSATA(drive, [&drive](unsigned char address, unsigned char *sector) {
        ReadLogExt read(address, 1, sector, kSector);
        return read.execute(drive);
    });
}

// Accepts the same two interface values as readSSD. The two must change together, or the operation
// would be offered on a drive for which the visit does nothing.
class ReadSSDInfoFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        Core::FilterReturn answer;
        if (!isSSD(*device, ATTR_VALUE_INTERFACE_SAS_SSD) && !isSSD(*device, ATTR_VALUE_INTERFACE_SATA_SSD))
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return answer;
    }
};

} // namespace

ReadSSDInfo::ReadSSDInfo() : Core::DeviceOperation(7)
{
}

Common::string ReadSSDInfo::GetName()
{
    return OPERATION_READ_EXTENDED_INFO;
}

int ReadSSDInfo::GetKind()
{
    return KIND_READ;
}

Core::FilterPtr ReadSSDInfo::pFilterImpl() const
{
    return Core::FilterPtr(new ReadSSDInfoFilter());
}

Core::OperationReturn ReadSSDInfo::Visit(Schema::PhysicalDrive &drive)
{
    readSSD<SCSIATAReadLogExt>(drive);
    return Core::OperationReturn();
}

Core::OperationReturn ReadSSDInfo::Visit(Schema::NonPellisArrayPhysicalDrive &drive)
{
    readSSD<ATAReadLogExt>(drive);
    return Core::OperationReturn();
}

} // namespace Operations
