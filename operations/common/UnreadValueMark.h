#pragma once

#include "core/Device.h"
#include "foundation/String.h"

namespace Operations {

// What a discovery read could not take stays published as its read leaves it (absent, 0, FAILED),
// which a write cannot tell from a value read. The read that failed marks the device it read with
// a private text naming itself (never published), and the same read, answered, takes its mark away;
// a device carries the marks of several reads at once. The writes' gate refuses to plan below a
// device that carries one.
class UnreadValueMark {
public:
    // The controller's information read, on the controller: one that failed leaves it not OK, and
    // no enclosure of it is scanned.
    static constexpr const char *kController = "controller";
    // The identification a controller or storage system is built with, on each device whose drive
    // visit sized its maps from the default limits it left: drives above them are missing.
    static constexpr const char *kControllerLimits = "controller limits";
    // The walk of a controller's logical drives that met its limit short of its own count.
    static constexpr const char *kLogicalDrives = "logical drives";
    // The read of a drive visit, on the controller, cage or storage system it visited.
    static constexpr const char *kPhysicalDrives = "physical drives";
    // The scan of a controller's or storage system's box positions, on the device scanned: an
    // enclosure it could not read is missing with the cages and drives in it.
    static constexpr const char *kStorageEnclosures = "storage enclosures";
    // The reads of an enclosure's cages, on the enclosure: a cage not read places none of its drives.
    static constexpr const char *kDriveCages = "drive cages";

    // Marks the device as read in part: `read` names the read, as "logical drive 1".
    static void Set(Core::Device &device, const Common::string &read);
    static void Clear(Core::Device &device, const Common::string &read);
    // Set when the read failed, cleared when it answered.
    static void Record(Core::Device &device, const Common::string &read, bool failed);
    // Whether a device at or below the device carries the mark of the read.
    static bool FoundBelow(const Core::DevicePtr &device, const Common::string &read);
    // The read named by the first mark at or below the device in search order; empty when none.
    static Common::string FirstBelow(const Core::DevicePtr &device);
};

} // namespace Operations
