#pragma once

#include <optional>

#include "commands/payloads/LogicalDriveConfig.h"
#include "commands/payloads/LogicalDriveStatus.h"
#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/CopyPtr.h"
#include "foundation/LocalStaticAllocator.h"
#include "schema/OstrelDeviceRecord.h"
#include "transport/BMICForwardDevice.h"
#include "transport/ConcreteSCSIDevice.h"

namespace Schema {

// A logical drive (a volume) of an array, addressed by the controller's logical-drive number,
// which lives only in its number attribute. BMIC requests go to the parent; SCSI requests use the
// drive's own library handle. It is matched on rediscovery by that attribute alone.
class LogicalDrive
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, LogicalDrive>,
      public BMICForwardDevice,
      public ConcreteSCSIDevice,
      public DeviceOperationRegistry<LogicalDrive>,
      public Common::LocalStaticAllocator<LogicalDrive, 33, 8> {
public:
    // An empty access name publishes none.
    LogicalDrive(const unsigned short &driveNumber, const OstrelDeviceRecord &record, const bool &inUseByOS,
                 const Common::string &accessName);
    LogicalDrive(const LogicalDrive &other);
    ~LogicalDrive() override;

    // The number attribute read as a 16-bit number; text that is not a number reads as 0.
    unsigned short GetDriveNumber() const;
    bool IsDriveInUseByOS() const;
    // Appends to the list of state values, equal ones too.
    void AddState(const Common::string &state);

    // Reads attributes only: any device whose type reads logical drive with the same number text.
    bool IsSameDevice(Core::Device *other) override;
    // Takes over the rediscovered drive's handle and access name: a drive renumbered on the
    // controller comes back under a number the tree held for another drive.
    void UpdateFrom(Core::DevicePtr twin) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

    // Fault tolerance, distribution mode and drives consumed for fault tolerance of a
    // configuration reply; the empty text for a combination without a level.
    static Common::string DecodeRaidLevel(const unsigned char &faultTolerance, const unsigned char &distributionMode,
                                          const unsigned short &drivesConsumed);
    // The unit status, with an OK drive that is being erased read as erasing.
    static Common::string DecodeStatus(const Common::copy_ptr<_LOGICAL_DRIVE_STATUS> &reply);
    static Common::string DecodeDataDistributionMode(const unsigned char &mode);
    static Common::string DecodeExpandFailureReason(const unsigned char &reason);
    // Unknown codes read as OK, as the controller interface has always had them.
    static Common::string DecodeTransformationCapabilityStatus(const unsigned char &status);

    // Planning a new or changed configuration. The routines that need the array controller take
    // the first one at or below the device's controlling device; without one, the controller
    // counts as taking no drives over 2 TiB and as reporting no stripe limits.

    // Whether the drive count suits the RAID level, and how many of the drives carry data; see the
    // source for which answers leave the data-drive count as it was.
    static bool GetDataDriveCount(const Common::string &raidLevel, const unsigned short &driveCount,
                                  const unsigned char &parityGroups, unsigned short &dataDrives);
    // The largest stripe that sizes a new drive: the controller's own limit, else the default for
    // controllers that keep it, else 512. None when the controller refuses its identify: a reply it
    // did not fill says nothing of its limits.
    static std::optional<unsigned short> GetMaxStripeSize(Core::Device &device, const unsigned short &defaultStripeSize);
    // The size of a new logical drive from the space asked for, on whole stripes of each drive.
    static void ComputeSize(const bool &largeDrives, const bool &geometryFree, const uint64_t &requestedBlocks,
                            const unsigned char &sectorsPerTrack, const unsigned short &stripeSize,
                            const unsigned short &driveCount, const unsigned short &dataDrives, uint64_t &size,
                            const bool &clamp);
    static _DRIVE_PARAM_TABLE &BuildDriveParameterTable(_DRIVE_PARAM_TABLE &table, const unsigned char &heads,
                                                        const unsigned char &sectorsPerTrack,
                                                        const unsigned short &cylinders);
    static void ChooseConfigMode(BMICDevice &facet, Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration,
                                 const bool &alignment);
    static bool NeedsLargeDriveAddressing(BMICDevice &facet,
                                          const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration);
    // False, and the configuration untouched, when the offset does not fit the controller's fields.
    static bool SetDataOffset(Core::Device &device, Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration,
                              const uint64_t &dataOffset);
    static void GetPhysicalDriveBlocks(Core::Device &device,
                                       const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration,
                                       uint64_t &dataOffset, uint64_t &blocksPerDrive);
    // From the local time of the installed clock; two made within one second are equal.
    static void MakeSignature(uint32_t &signature);
};

} // namespace Schema
