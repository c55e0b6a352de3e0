#pragma once

// The device that a refusal of a BMIC request must name (ATTR_NAME_REFUSED_DEVICE): the device
// whose read it was, whichever device of the tree the request went through. A logical drive's
// read names the logical drive, an identify of a physical device names that device, and any other
// read names the controller or storage system that the request reached. Header-only.

#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "transport/ConcreteBMICDevice.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sweep {

// The reads addressed to one logical drive, whose request index is the drive's number.
inline bool isLogicalDriveRead(uint8_t opcode)
{
    constexpr uint8_t reads[] = {0x10, 0x12, 0x20, 0x50, 0x55, 0x5D};
    return std::find(std::begin(reads), std::end(reads), opcode) != std::end(reads);
}

constexpr uint8_t kIdentifyPhysicalDevice = 0x15;

// The unique id of the tree's controller or storage system whose facet sends on the request's
// handle; empty when none does.
inline std::string controllerReached(const OstrelSim::LogEntry &entry)
{
    for (const char *type : {ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_VALUE_TYPE_ARRAY_CONTROLLER}) {
        Core::DeviceFinder finder(Core::DeviceFactory().GetRoot());
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, type));
        Core::DeviceList found;
        finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
        for (const Core::DevicePtr &device : found) {
            const auto *facet = dynamic_cast<const ConcreteBMICDevice *>(device.get());
            if (facet != nullptr && facet->getHandle() == entry.handle)
                return device->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str();
        }
    }
    return {};
}

inline bool treeHolds(const std::string &uniqueId)
{
    Core::DeviceFinder finder(Core::DeviceFactory().GetRoot());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, uniqueId.c_str()));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS).get() != nullptr;
}

// The ids a refusal of the request may name. An identify carries the device's number, its low byte
// at one end of the parameter (which end depends on the controller) and its high byte in the
// index's; a controller without the SAS features counts it from 128. It names the device of that
// number that the tree holds, by the tag of its kind (a SEP, a tape, an expander, an external
// controller), and only a physical drive where the tree holds none yet.
inline std::vector<std::string> namesOfRefused(const OstrelSim::LogEntry &entry)
{
    const std::string controller = controllerReached(entry);
    if (controller.empty())
        return {};
    if (isLogicalDriveRead(entry.opcode))
        return {controller + ",LD:" + std::to_string(entry.bmicIndex)};
    if (entry.opcode != kIdentifyPhysicalDevice)
        return {controller};
    const unsigned number = ((entry.parameter >> 24) | (entry.parameter & 0xFF)) | (entry.bmicIndex & 0xFF00);
    std::vector<unsigned> numbers{number};
    if (number >= 128)
        numbers.push_back(number - 128);
    std::vector<std::string> held;
    std::vector<std::string> drives;
    for (const char *tag : {",PD:", ",S:", ",E:", ",EAC:", ",TD:"}) {
        for (const unsigned each : numbers) {
            const std::string id = controller + tag + std::to_string(each);
            if (treeHolds(id))
                held.push_back(id);
            else if (std::string(tag) == ",PD:")
                drives.push_back(id);
        }
    }
    return held.empty() ? drives : held;
}

// The occurrence-th BMIC request of the opcode to the device in the log.
inline std::optional<OstrelSim::LogEntry> bmicRequestAt(const std::vector<OstrelSim::LogEntry> &log,
                                                        const std::string &device, uint8_t opcode, uint32_t occurrence)
{
    for (const OstrelSim::LogEntry &entry : log) {
        if (entry.function != OstrelSim::Function::ControlObject || entry.code != OSTREL_CONTROL_BMIC ||
            entry.device != device || entry.opcode != opcode)
            continue;
        if (occurrence-- == 0)
            return entry;
    }
    return std::nullopt;
}

} // namespace sweep
