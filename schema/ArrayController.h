#pragma once

#include "commands/payloads/IdentifyController.h"
#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/CopyPtr.h"
#include "foundation/LocalStaticAllocator.h"
#include "schema/OstrelDeviceRecord.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/ConcreteQAVNDevice.h"
#include "transport/ConcreteSCSIDevice.h"

namespace Schema {

// A RAID array controller of the family. Nearly every command of the devices below it travels
// through its concrete facets on the controller's library handle. It is identified by the text
// that discovery composes from the controller's location, keeps seven feature flags from its
// IDENTIFY CONTROLLER reply, and keeps its arrays after every other child.
class ArrayController
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, ArrayController>,
      public ConcreteBMICDevice,
      public ConcreteQAVNDevice,
      public ConcreteSCSIDevice,
      public DeviceOperationRegistry<ArrayController>,
      public Common::LocalStaticAllocator<ArrayController, 3, 8> {
public:
    ArrayController(const OstrelDeviceRecord &record, const unsigned char &optionByte,
                    const unsigned short &maxLogicalDrives, const unsigned short &maxPhysicalDrives,
                    const Common::string &identity);
    ArrayController(const ArrayController &other);
    ~ArrayController() override;

    // Reads all seven flags from the reply; bytes beyond a short reply read as 0.
    void SetIdentifyFlags(const Common::copy_ptr<_IDENTIFY_CONTROLLER> &reply);
    bool SupportsRaid5() const { return flags_.raid5; }
    bool SupportsRaidJmv() const { return flags_.raidJmv; }
    bool GetMoreControllerFlagsBit6() const { return flags_.moreControllerFlagsBit6; }
    bool SupportsLargeLogicalDrives() const { return flags_.largeLogicalDrives; }
    bool SupportsSASFeatures() const { return flags_.sasFeatures; }
    bool IsControllerFlagsBit7Clear() const { return flags_.controllerFlagsBit7Clear; }
    bool SupportsDriveGroups() const { return flags_.driveGroups; }

    // Marks the controller not OK with the given controller state; it stays in the tree.
    void SetFailed(const Common::string &state);
    bool IsFirmwareFamilyKestrin();

    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    // Ends with exactly the twin's attributes (the tree copies them in next), and its flags and
    // drive limits where its identification read them; the facets, their learnt transfer sizes
    // (unless the limits changed) and the children stay.
    void UpdateFrom(Core::DevicePtr twin) override;
    // Arrays go last, each other child just before the first array.
    bool AddChild(Core::DevicePtr child) override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

    static Common::string DecodeExpandPriority(const unsigned short &support, const unsigned char &priority);
    static Common::string DecodeRebuildPriority(const unsigned short &support, const unsigned char &priority);
    // The value is only tested for zero; what it stands for is the caller's business.
    static Common::string DecodeSurfaceAnalysisPriority(const unsigned short &support, const unsigned int &value,
                                                        const unsigned short &priority);
    static Common::string DecodeRedundancyState(const unsigned char &code);
    static Common::string DecodeQevSupport(const unsigned char &code);
    static Common::string DecodeCacheDisableCode(const unsigned short &code);
    static Common::string DecodeDevicePathSelectionMethod(const unsigned char &code);
    static Common::string DecodeForcedTransferMode(const unsigned char &code);
    static Common::string DecodeForcedTransferWidth(const unsigned char &code);

private:
    // As a controller that never answered IDENTIFY CONTROLLER: RAID 5 only.
    struct IdentifyFlags {
        bool raid5 = true;
        bool raidJmv = false;
        bool moreControllerFlagsBit6 = false;
        bool largeLogicalDrives = false;
        bool sasFeatures = false;
        bool controllerFlagsBit7Clear = false;
        bool driveGroups = false;
    };

    Common::string identity_;
    IdentifyFlags flags_;
};

} // namespace Schema
