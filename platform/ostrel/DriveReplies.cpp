/*
 * Builds the raw bytes a drive returns for SCSI inquiry, mode and log requests and for ATA
 * identify and log requests, all from one TargetModel. Small helpers place numbers and text in the
 * byte order each standard wants: big-endian for SCSI, words with the low byte first for ATA. The
 * functions that take a page or log address return an empty vector for one the drive does not
 * offer. Wear data appears only when the model carries a wear log.
 */
#include "platform/ostrel/DriveReplies.h"

#include "platform/ostrel/IdentificationPage.h"

#include <algorithm>
#include <string>

namespace OstrelSim::DriveReplies {

namespace {

constexpr uint8_t kDirectAccess = 0x00;
constexpr std::size_t kInquiryLength = 96;
constexpr uint8_t kRelativeTargetPort = 0x04;
constexpr uint8_t kRigidDiskPage = 0x04;
constexpr uint8_t kInformationalExceptions = 0x2F;
constexpr uint8_t kWearLog = 0x36;
constexpr uint8_t kAtaWearLog = 0xB6;
constexpr std::size_t kSector = 512;
// The wear-out prediction's additional sense code and qualifier.
constexpr uint8_t kWearOutAsc = 0x5D;
constexpr uint8_t kWearOutAscq = 0x73;
constexpr uint16_t kPowerCycleParameter = 4;

// Writes the highest byte first: 0x1234 in a width of 2 becomes 12 34. The caller must have sized
// the vector, as nothing grows here.
void putBigEndian(std::vector<uint8_t> &bytes, std::size_t at, uint64_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

void putBlankPadded(std::vector<uint8_t> &bytes, std::size_t at, const std::string &text, std::size_t width)
{
    // The whole field is blanked first, so short text is padded on the right and longer text is
    // cut at the width.
    std::fill_n(bytes.begin() + static_cast<long>(at), width, ' ');
    std::copy_n(text.begin(), std::min(text.size(), width), bytes.begin() + static_cast<long>(at));
}

uint16_t rotationRate(const TargetModel &drive)
{
    // In this field 1 means a non-rotating medium, and 0xFFFF is reserved, hence the cap one below
    // it. A 15000 rpm drive reports 0x3A98.
    return drive.solidState ? 1 : static_cast<uint16_t>(std::min<uint32_t>(drive.rpm, 0xFFFE));
}

bool lists(const TargetModel &drive, uint8_t page)
{
    return std::find(drive.vpdPages.begin(), drive.vpdPages.end(), page) != drive.vpdPages.end();
}

// The logical unit's name is its port's WWID with the lowest bit flipped: a different NAA name
// that comes first, as a drive lists it.
std::vector<uint8_t> identificationPage(const TargetModel &drive)
{
    IdentificationPage page(kDirectAccess);
    std::array<uint8_t, 8> unit = drive.wwid;
    unit[7] ^= 0x01;
    page.add(IdentificationPage::kNaa, unit);
    page.add(IdentificationPage::kNaa, drive.wwid);
    const uint8_t port[] = {0, 0, 0, 1};
    page.add(kRelativeTargetPort, port);
    return page.bytes();
}

// Page 0x36 and ATA log 0xB6 lay the wear out alike.
std::vector<uint8_t> wearData(const WearLog &wear, std::size_t length, uint8_t pageCode)
{
    std::vector<uint8_t> bytes(length);
    bytes[0] = pageCode;
    putBigEndian(bytes, 18, wear.powerOnHours, 2);
    putBigEndian(bytes, 26, wear.enduranceUsed, 2);
    putBigEndian(bytes, 28, wear.logFull ? 0xFFFF : 0, 2);
    return bytes;
}

std::vector<uint8_t> logPageList(const TargetModel &drive)
{
    std::vector<uint8_t> bytes = {0x00, 0, 0, 0, 0x00};
    if (drive.wear)
        bytes.insert(bytes.end(), {kInformationalExceptions, kWearLog});
    // The length excludes the four header bytes: with wear data there are 7 bytes in all, so it
    // reads 3.
    bytes[3] = static_cast<uint8_t>(bytes.size() - 4);
    return bytes;
}

std::vector<uint8_t> informationalExceptions(const WearLog &wear, uint16_t parameter)
{
    // The page length of 8 covers one parameter: a four-byte header and four bytes of value. The
    // parameter's code sits in byte 5, its value starts at byte 8.
    std::vector<uint8_t> bytes = {kInformationalExceptions, 0, 0, 8, 0, 0, 0x03, 4, 0, 0, 0, 0};
    // A request starting at parameter 0 to 3 gets parameter 0, with the wear-out codes if the
    // prediction has tripped; from 4 upwards the answer is the power cycle count.
    if (parameter >= kPowerCycleParameter) {
        bytes[5] = kPowerCycleParameter;
        putBigEndian(bytes, 8, wear.powerCycles, 4);
    } else if (wear.wearoutTrip) {
        bytes[8] = kWearOutAsc;
        bytes[9] = kWearOutAscq;
    }
    return bytes;
}

// Two characters per word, the first in the word's high byte, so in the bytes as sent each pair
// is exchanged.
void putAtaText(std::vector<uint8_t> &bytes, std::size_t at, const std::string &text, std::size_t width)
{
    // Padding has to come before the exchange, so that an odd last character trades places with a
    // blank: "ABC" in a width of 4 is sent as "BA C".
    putBlankPadded(bytes, at, text, width);
    for (std::size_t i = 0; i + 1 < width; i += 2)
        std::swap(bytes[at + i], bytes[at + i + 1]);
}

void putWord(std::vector<uint8_t> &bytes, std::size_t word, uint16_t value)
{
    bytes[2 * word] = static_cast<uint8_t>(value);
    bytes[2 * word + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

std::vector<uint8_t> standardInquiry(const TargetModel &drive)
{
    std::vector<uint8_t> bytes(kInquiryLength);
    bytes[0] = kDirectAccess;
    bytes[2] = 0x06;
    bytes[3] = 0x02;
    // The additional length counts what follows byte 4, so 96 bytes give 91.
    bytes[4] = static_cast<uint8_t>(kInquiryLength - 5);
    putBlankPadded(bytes, 8, drive.vendorId, 8);
    putBlankPadded(bytes, 16, drive.productId, 16);
    putBlankPadded(bytes, 32, drive.firmwareRevision, 4);
    return bytes;
}

std::vector<uint8_t> vitalProductData(const TargetModel &drive, uint8_t page)
{
    // The drive's own list decides, even for page 0x00 itself. A listed page with no case below
    // also comes back empty.
    if (!lists(drive, page))
        return {};
    switch (page) {
    case 0x00: {
        std::vector<uint8_t> bytes = {kDirectAccess, 0x00, 0, static_cast<uint8_t>(drive.vpdPages.size())};
        bytes.insert(bytes.end(), drive.vpdPages.begin(), drive.vpdPages.end());
        return bytes;
    }
    case 0x80: {
        std::vector<uint8_t> bytes = {kDirectAccess, 0x80, 0, static_cast<uint8_t>(drive.serialNumber.size())};
        bytes.insert(bytes.end(), drive.serialNumber.begin(), drive.serialNumber.end());
        return bytes;
    }
    case 0x83:
        return identificationPage(drive);
    case 0xB1: {
        std::vector<uint8_t> bytes(64);
        bytes[1] = 0xB1;
        // 0x3C is 60, the 64 bytes less the four-byte header.
        bytes[3] = 0x3C;
        putBigEndian(bytes, 4, rotationRate(drive), 2);
        return bytes;
    }
    default:
        return {};
    }
}

std::vector<uint8_t> rigidDiskPage(const TargetModel &drive)
{
    std::vector<uint8_t> bytes(32);
    bytes[1] = 30; // mode data length: the bytes after this field
    bytes[8] = kRigidDiskPage;
    // The page starts after an eight-byte mode header. Its length byte, 0x16, is the 22 bytes left
    // after the page's own two, up to the end at 32.
    bytes[9] = 0x16;
    putBigEndian(bytes, 28, rotationRate(drive), 2);
    return bytes;
}

std::vector<uint8_t> logPage(const TargetModel &drive, uint8_t page, uint16_t parameter)
{
    if (page == 0x00)
        return logPageList(drive);
    // The page list above is answered for every drive; the other pages need the wear log, and the
    // dereferences below rely on this check.
    if (!drive.wear)
        return {};
    if (page == kWearLog) {
        std::vector<uint8_t> bytes = wearData(*drive.wear, 32, kWearLog);
        bytes[3] = 28;
        return bytes;
    }
    if (page == kInformationalExceptions)
        return informationalExceptions(*drive.wear, parameter);
    return {};
}

std::vector<uint8_t> ataIdentify(const TargetModel &drive)
{
    std::vector<uint8_t> bytes(kSector);
    // Offsets here are in bytes, twice the ATA word number: the serial number at word 10, the
    // firmware revision at 23, the model at 27.
    putAtaText(bytes, 20, drive.serialNumber, 20);
    putAtaText(bytes, 46, drive.firmwareRevision, 8);
    putAtaText(bytes, 54, drive.productId, 40);
    // The sector count goes out lowest word first: 0x123456789 puts 0x6789 in word 100, 0x2345 in
    // word 101 and 1 in word 102.
    for (std::size_t word = 0; word < 4; ++word)
        putWord(bytes, 100 + word, static_cast<uint16_t>(drive.blocks >> (16 * word)));
    // The name runs the other way, highest word first: leading bytes 50 01 form word 0x5001, which
    // is sent as 01 50.
    for (std::size_t word = 0; word < 4; ++word)
        putWord(bytes, 108 + word, static_cast<uint16_t>(drive.wwid[2 * word] << 8 | drive.wwid[2 * word + 1]));
    putWord(bytes, 217, rotationRate(drive));
    return bytes;
}

std::vector<uint8_t> ataLog(const TargetModel &drive, uint8_t address)
{
    if (address == 0x00) {
        std::vector<uint8_t> directory(kSector);
        // Word 0 is the directory's version. Every further word holds the page count of the log at
        // that address, so 0xB6 lands in bytes 364 and 365, and a zero means no such log.
        putWord(directory, 0, 1);
        if (drive.wear)
            putWord(directory, kAtaWearLog, 1);
        return directory;
    }
    if (address == kAtaWearLog && drive.wear)
        return wearData(*drive.wear, kSector, 0);
    return {};
}

} // namespace OstrelSim::DriveReplies
