/*
 * Creates, renumbers and retires logical drives while keeping two views of them in step: the
 * controller model's drive list, and the info records and child lists the library reads. Creation
 * adds the device to the fleet first, because its identifier is made from the handle, and links it
 * to the controller last, when its model and records are complete. Retiring removes the links but
 * not the device. The test for a free number reads the library's records rather than the models.
 */
#include "platform/ostrel/CreatedLogicalDrive.h"

#include "platform/ostrel/include/ostrel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace OstrelSim {
namespace {

// Copies the record as it lies in memory, padding included, so it suits plain structures without
// pointers to data of their own.
template <class Record>
std::vector<uint8_t> recordBytes(const Record &record)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(&record);
    return {bytes, bytes + sizeof record};
}

// An identifier of the drive's own: a fixed prefix, then the full handle, which no other device
// of the process has had.
std::vector<uint8_t> identifierOf(const Device &drive)
{
    // The result has 16 bytes: these eight, then the handle with its high byte first. A handle of
    // 0x1234 ends the identifier with six zero bytes, 12 and 34. The first shift, by 56, needs a
    // 64-bit uintptr_t.
    std::vector<uint8_t> identifier = {0x60, 0x0A, 0x11, 0xCE, 0, 0, 0, 0};
    auto handle = reinterpret_cast<uintptr_t>(drive.handle);
    for (int shift = 56; shift >= 0; shift -= 8)
        identifier.push_back(static_cast<uint8_t>(handle >> shift));
    return identifier;
}

std::string freeName(const Fleet &fleet, const Device &controller, uint16_t number)
{
    const std::string base = controller.name + "/new-ld" + std::to_string(number);
    std::string name = base;
    // A retired drive stays in the fleet under its name, so a number used again needs a suffix:
    // after "ctl0/new-ld2" come "ctl0/new-ld2-1" and "ctl0/new-ld2-2".
    for (unsigned suffix = 1; fleet.byName(name) != nullptr; ++suffix)
        name = base + "-" + std::to_string(suffix);
    return name;
}

} // namespace

Device &createLogicalDrive(Fleet &fleet, Device &controller, uint16_t number)
{
    Device &drive = *fleet.add(DeviceKind::LogicalDrive, freeName(fleet, controller, number));
    drive.parent = &controller;
    drive.logicalDrive = std::make_unique<LogicalDriveModel>();
    // The model must exist before this call, which writes the number into it as well as into the
    // info record.
    setLogicalDriveNumber(drive, number);
    drive.logicalDrive->identifier = identifierOf(drive);
    drive.logicalDrive->created = true;
    OSTREL_LOGICAL_DRIVE_INFO record{};
    std::memcpy(record.identifier, drive.logicalDrive->identifier.data(), sizeof record.identifier);
    drive.info[OSTREL_INFO_LOGICAL_DRIVE] = recordBytes(record);
    // Indexing alone creates an empty list, so the new drive has an entry for disk extents with
    // nothing in it, rather than no entry.
    drive.children[OSTREL_CLASS_DISK_EXTENT];
    controller.children[OSTREL_CLASS_LOGICAL_DRIVE].push_back(&drive);
    // The list of local drives is extended only where the controller already has one; it is not
    // created here.
    auto local = controller.children.find(OSTREL_CLASS_LOCAL_LOGICAL_DRIVE);
    if (local != controller.children.end())
        local->second.push_back(&drive);
    controller.controller->logicalDrives.push_back(&drive);
    return drive;
}

void setLogicalDriveNumber(Device &drive, uint16_t number)
{
    drive.logicalDrive->number = number;
    OSTREL_LOGICAL_DRIVE_NUMBER_INFO record{};
    record.number = static_cast<uint8_t>(number);
    drive.info[OSTREL_INFO_LOGICAL_DRIVE_NUMBER] = recordBytes(record);
}

void retireLogicalDrive(Device &controller, Device &drive)
{
    std::erase(controller.controller->logicalDrives, &drive);
    // The drive may stand in several lists, such as the one of all logical drives and the local
    // one, so every class is searched. Only pointers are erased, and the reference to the drive
    // stays valid.
    for (auto &[driveClass, children] : controller.children)
        std::erase(children, &drive);
}

bool numberNeverUsed(const Device &controller, uint16_t number)
{
    const auto listed = controller.children.find(OSTREL_CLASS_LOGICAL_DRIVE);
    // A controller without a list of logical drives has no number taken.
    if (listed == controller.children.end())
        return true;
    return std::ranges::none_of(listed->second, [number](const Device *drive) {
        const auto record = drive->info.find(OSTREL_INFO_LOGICAL_DRIVE_NUMBER);
        // A drive with no number record, or one too short to hold the number, takes up no number.
        // The size is checked before the byte is read.
        return record != drive->info.end() &&
               record->second.size() > offsetof(OSTREL_LOGICAL_DRIVE_NUMBER_INFO, number) &&
               record->second[offsetof(OSTREL_LOGICAL_DRIVE_NUMBER_INFO, number)] == number;
    });
}

} // namespace OstrelSim
