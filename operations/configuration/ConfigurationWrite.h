#pragma once

#include "commands/payloads/LogicalDriveConfig.h"
#include "core/DevicePtr.h"
#include "core/OperationReturn.h"
#include "foundation/CopyPtr.h"

#include <cstdint>

class BMICDevice;

namespace Operations {

// The one gate of every write of a logical drive's configuration that keeps the drive (0x51,
// 0x54, 0x5E): the controller takes the size it reads from the configuration (the 64-bit size
// where bit 0 of the property byte is set, else heads x sectors x cylinders), so one that carries
// less than the drive holds would cut the drive while the write answers success; and it lays out
// every drive it is sent in whole stripes, refusing one that would then reach into the drive
// behind it. An operation that writes configurations outside a plan asks `RewritesHold` of the
// tree before its first write, so that such a drive fails the operation with nothing sent; every
// write then checks the configuration it sends, as sensed, in `Send`.
class ConfigurationWrite {
public:
    enum class Kind { Set, Change, JoinSplit };

    // Whether the configuration of each logical drive, written back as the controller reported it,
    // carries the drive's useable blocks and, laid out in whole stripes, stays clear of the drive
    // behind it in its array. The reason for a refusal goes to the debug log.
    static bool RewritesHold(const Core::DeviceList &logicalDrives);
    // Sends the configuration through the device when it carries at least `keeps` blocks; else
    // the result becomes a plain failure and nothing is sent. Whether the write went through.
    static bool Send(BMICDevice &device, Kind kind, uint16_t driveNumber,
                     const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration, uint64_t keeps,
                     Core::OperationReturn &result);
    static bool Carries(const _LOGICAL_DRIVE_CONFIG &configuration, uint64_t blocks);
};

} // namespace Operations
