#pragma once

#include "core/Device.h"
#include "foundation/String.h"

namespace Operations {

// What a discovery read could not take stays published as its read leaves it (absent, 0, FAILED),
// which a write cannot tell from a value read. The read that failed marks the device it read with
// a private text naming itself (never published), and the same read, answered, takes its mark away;
// a device carries the marks of several reads at once. The writes' gate refuses to plan below a
// device that carries one. A read of a numbered device names the device by its number at the read,
// and the mark stays with the device, not the number: the device's own read, answered under
// whatever number it goes by then, takes it away.
class UnreadValueMark {
public:
    // A mark and the device that carries it.
    struct Found {
        Common::string read;
        Core::DevicePtr device = Core::DevicePtr();
    };

    // The controller's information read, on the controller: one that failed leaves it not OK, and
    // no enclosure of it is scanned.
    static constexpr const char *kController = "controller";
    // The information read of a storage system, on the box: its counts and settings.
    static constexpr const char *kStorageSystem = "storage system";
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
    // The read of a numbered device ("array", "logical drive", "physical drive") under its current
    // number: every mark of that read under any number goes, then "<read> <number>" is set when the
    // read failed.
    static void RecordNumbered(Core::Device &device, const char *read, unsigned number, bool failed);
    // The first device at or below the device that carries the mark of the read; null when none.
    static Core::DevicePtr FoundBelow(const Core::DevicePtr &device, const Common::string &read);
    // The first mark at or below the device in search order, with its device; an empty read when none.
    static Found FirstBelow(const Core::DevicePtr &device);
};

} // namespace Operations
