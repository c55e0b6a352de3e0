#pragma once

#include "commands/payloads/CacheConfigStatus.h"
#include "commands/payloads/IdentifyController.h"
#include "commands/payloads/RedundantControllerParameters.h"
#include "commands/payloads/SubsystemParameters.h"

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "core/PrivateAttributePublisher.h"
#include "schema/Visitor.h"

#include "foundation/CopyPtr.h"

namespace Operations {

// "OPERATION_READ_ARRAY_CONTROLLER_INFO": reads an array controller, local or behind a storage
// system, with a fixed series of BMIC sense commands and turns the replies into the controller's
// own attributes: its state, its firmware family and the attribute groups below. Every read starts
// the controller as healthy; a reason found on the way marks it failed again, the last one
// standing. A failed command skips every later one and leaves the controller in a communication
// error. One object serves every controller and keeps nothing between reads.
class ReadArrayControllerInfo : public Schema::VisitorArrayController,
                                public Core::CapabilityPublisher,
                                public Core::DeviceOperation,
                                public Core::PrivateAttributePublisher {
public:
    ReadArrayControllerInfo();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    // The RAID-level and stripe-size description of a controller that no storage system holds;
    // an empty one for anything else.
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

    using IdentifyReply = Common::copy_ptr<_IDENTIFY_CONTROLLER>;
    using CacheReply = Common::copy_ptr<_CACHE_CONFIG_STATUS>;

    // False, with the controller marked, when a configured logical drive was written by a newer
    // configuration module than this library understands.
    static bool checkConfigModVersion(Schema::ArrayController &controller, unsigned short configuredCount);
    // False, with the controller marked, when a path controller of its storage system has no
    // access id. Only controllers on the SCSI bus without SAS features have paths to check.
    static bool checkAccessIds(Schema::ArrayController &controller);

    static void publishDisabledConfigStatus(Schema::ArrayController &controller, const IdentifyReply &identify);
    static void publishControllerConfiguration(Schema::ArrayController &controller, const IdentifyReply &identify);
    static void publishSubsystemInformation(Schema::ArrayController &controller,
                                            const Common::copy_ptr<_SUBSYSTEM_PARAMETERS> &subsystem);
    static void publishRedundancy(Schema::ArrayController &controller,
                                  const Common::copy_ptr<_REDUNDANT_CONTROLLER_PARAMETERS> &redundancy);
    static void publishCacheStatus(Schema::ArrayController &controller, const CacheReply &cache,
                                   const IdentifyReply &identify);
    static void publishCacheSizes(Schema::ArrayController &controller, const CacheReply &cache,
                                  const IdentifyReply &identify);

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
