/*
 * Answers lookups and lists over the devices of a controller, for the handlers that build replies.
 * The model holds plain pointers to the devices, and reachability is asked anew on each call, so a
 * device that is detached drops out of the results without being removed from the containers. The
 * lists are new vectors that the caller may keep, though they don't follow later changes.
 */
#include "platform/ostrel/ControllerModel.h"

#include "platform/ostrel/Device.h"

namespace OstrelSim {

Device *ControllerModel::numberedDevice(uint16_t number) const
{
    auto found = numbered.find(number);
    if (found == numbered.end() || !found->second->reachable())
        return nullptr;
    return found->second;
}

Device *ControllerModel::logicalDrive(uint16_t number) const
{
    for (Device *drive : logicalDrives) {
        if (drive->logicalDrive->number != number)
            continue;
        // A deleted drive still answers while its parent is reachable. An unreachable match
        // doesn't end the search, so a later drive with the same number can be found.
        if (drive->reachable() || (drive->logicalDrive->deleted && drive->parent->reachable()))
            return drive;
    }
    return nullptr;
}

Device *ControllerModel::enclosure(uint8_t bus, uint8_t selector) const
{
    for (Device *device : enclosures) {
        const EnclosureModel &model = *device->enclosure;
        if (model.boxIndex == bus && model.selector == selector && device->reachable())
            return device;
    }
    return nullptr;
}

std::vector<const Device *> ControllerModel::presentEnclosures() const
{
    std::vector<const Device *> present;
    for (const Device *device : enclosures) {
        if (device->reachable())
            present.push_back(device);
    }
    return present;
}

std::vector<uint16_t> ControllerModel::numbersOf(DeviceKind kind) const
{
    std::vector<uint16_t> numbers;
    // The map is ordered by number, which makes the result ascending.
    for (const auto &[number, device] : numbered) {
        if (device->kind == kind && device->reachable())
            numbers.push_back(number);
    }
    return numbers;
}

std::vector<uint16_t> ControllerModel::driveNumbersIn(uint8_t boxIndex) const
{
    std::vector<uint16_t> numbers;
    for (const auto &[number, device] : numbered) {
        // Tests the kind first, because the line after reads target, which is relied on only for
        // drives.
        const bool drive = device->kind == DeviceKind::PhysicalDrive || device->kind == DeviceKind::TapeDrive;
        if (drive && device->target->boxIndex == boxIndex && device->reachable()) {
            numbers.push_back(number);
        }
    }
    return numbers;
}

std::vector<uint16_t> ControllerModel::externalDriveNumbers() const
{
    std::vector<uint16_t> numbers;
    for (const Device *enclosure : presentEnclosures()) {
        if (!enclosure->enclosure->external)
            continue;
        std::vector<uint16_t> inside = driveNumbersIn(enclosure->enclosure->boxIndex);
        // Numbers ascend within one enclosure, but the whole list follows the order of the
        // enclosures. Tape drives in external enclosures are included.
        numbers.insert(numbers.end(), inside.begin(), inside.end());
    }
    return numbers;
}

std::vector<uint16_t> ControllerModel::tapeNumbers() const
{
    std::vector<uint16_t> numbers;
    for (const Device *tape : tapeDrives) {
        if (tape->reachable())
            numbers.push_back(tape->target->number);
    }
    return numbers;
}

uint16_t ControllerModel::logicalDriveCount() const
{
    uint16_t count = 0;
    for (const Device *drive : logicalDrives)
        count += drive->reachable() ? 1 : 0;
    return count;
}

bool ControllerModel::createsLogicalDrive(uint16_t number) const
{
    // An empty addLogicalDrive makes this false, so a caller may invoke the function after a true
    // answer. With 64 supported drives number 63 passes and 64 doesn't; with 1,024 the last to
    // pass is 255.
    return addLogicalDrive && number < maxLogicalDrives && number <= kLargestRecordedLogicalDriveNumber;
}

} // namespace OstrelSim
