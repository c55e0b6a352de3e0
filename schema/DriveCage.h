#pragma once

#include "commands/DriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "transport/BMICForwardDevice.h"

namespace Schema {

// One box of drive bays in a storage enclosure, as a controller sees it on one port: the port
// and box numbers, the port's name and the map of drives on its bus. Its unique id joins the
// three without separators, so different cages may share an id (port 1 box 12 and port 11 box
// 2); the identity test still tells them apart, and the id form stays because callers keep ids.
class DriveCage : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, DriveCage>,
                  public BMICForwardDevice,
                  public DeviceOperationRegistry<DriveCage>,
                  public Common::LocalStaticAllocator<DriveCage, 9, 8> {
public:
    DriveCage(const unsigned char &portNumber, const unsigned char &boxNumber, const Common::string &portName,
              const DriveMap &driveMap);
    DriveCage(const DriveCage &other);
    ~DriveCage() override;

    const unsigned char &GetPortNumber() const { return portNumber_; }
    const unsigned char &GetBoxNumber() const { return boxNumber_; }
    PhysicalDriveMap &GetDriveMap() { return driveMap_; }

    bool IsSameDevice(Core::Device *other) override;
    // Takes the twin's numbers, name and drive map, so the drive discoveries that follow see the
    // bays as they are now. The attributes are merged by the tree, not cleared.
    void UpdateFrom(Core::DevicePtr twin) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

private:
    unsigned char portNumber_;
    unsigned char boxNumber_;
    Common::string portName_;
    PhysicalDriveMap driveMap_;
};

} // namespace Schema
