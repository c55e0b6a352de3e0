#pragma once

#include "commands/DriveMap.h"
#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"
#include "transport/BMICDevice.h"

namespace Operations {

// "OPERATION_WRITE_MANAGE_ARRAY_ACCELERATOR", on storage systems and array controllers: turns the
// controller cache on or off per logical drive, and sets the no-battery write cache and whether
// writes wait for room in the cache. The cache configuration is sensed (0xC1), edited and set back
// (0xC0) on every run. Drives are named by unique id: given absolute (8 on, 2 off) over a map in
// which every drive offered starts off, or relative (1 on, 4 off) to the state just sensed. Every
// other bit stays as the controller's own map has it, so a drive the tree lacks (another host's)
// keeps its cache. Every named id must be a logical drive with a number below the device, else the
// request is refused before anything is sent. Without a working battery or the no-battery write
// cache, all cache memory goes to reading.
class WriteManageArrayAccelerator : public Schema::VisitorStorageSystem,
                                    public Schema::VisitorArrayController,
                                    public Core::DeviceOperation,
                                    public Core::CapabilityPublisher {
public:
    WriteManageArrayAccelerator();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &storageSystem) override;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

    // Performs the request on the device through its BMIC facet.
    Core::OperationReturn visit(Core::Device &device, BMICDevice &bmic);

private:
    Core::FilterPtr pFilterImpl() const override;
    // The first unique-id argument that names no logical drive with a number, or null.
    const char *unresolvedDrive(const Core::DevicePtr &device) const;
    // Applies the arguments to the map of drives whose accelerator is on, which starts as the
    // controller's own, and to the flags; true when a drive was named.
    bool applyArguments(const Core::DevicePtr &device, const DriveMap &sensedDisabled, DriveMap &enabled,
                        uint8_t &flags) const;
};

// The first device at or below the device (depth first) whose attribute of the criterion's name
// has the criterion's text; when it has ATTR_NAME_DRIVE_NUMBER, stores that number and answers
// true. Otherwise false, and the number stays as it was.
bool findLogicalDriveNumber(const Core::DevicePtr &device, const Core::Attribute &criterion, unsigned short &number);

// Sets in the map the bit of every numbered logical drive below the device that the controller's
// own map of disabled caches does not name; other bits stay.
void markAcceleratedLogicalDrives(const Core::DevicePtr &device, const DriveMap &disabled, DriveMap &map);

} // namespace Operations
