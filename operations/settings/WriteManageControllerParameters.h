#pragma once

#include "commands/payloads/CacheConfigStatus.h"
#include "commands/payloads/ControllerParameters.h"
#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"
#include "foundation/CopyPtr.h"
#include "transport/BMICDevice.h"

#include <optional>
#include <utility>

namespace Operations {

// "OPERATION_WRITE_MANAGE_CONTROLLER_PARAMETERS", on configured local storage systems and array
// controllers: divides the cache memory between reading and writing, sets the expand and rebuild
// priorities and the POST prompt time-out, and sets surface analysis (its priority with a weekly
// idle schedule, or its delay alone). Each change senses the controller's record, edits the named
// fields and sets the record back; a failed command ends the request, and what earlier commands
// set stays set. Arguments outside their range are refused before anything is sent.
class WriteManageControllerParameters : public Schema::VisitorStorageSystem,
                                        public Schema::VisitorArrayController,
                                        public Core::DeviceOperation,
                                        public Core::CapabilityPublisher {
public:
    WriteManageControllerParameters();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &storageSystem) override;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

    // Performs the request through the device's BMIC facet.
    Core::OperationReturn visit(BMICDevice &device);

    // "ATTR_VALUE_CACHE_RATIO_<read>_<write>" as the read and write percentages, each read as the C
    // library reads a number (0 where none starts); a text without the parts gives 0 for them.
    static std::pair<double, double> ParseCacheRatio(const Common::string &text);
    // The battery-backed share of the controller's cache in percent (100 with the no-battery write
    // cache); none where the total is 0 or the memory without battery exceeds it, since the
    // share then bounds nothing.
    static std::optional<double> BatteryBackedCachePercent(const Core::Device &controller);
    // One weekday's idle start and duration classes below the parent, from the device's values.
    void AddDaySchedule(const Core::CapabilityPtr &parent, const Core::Device &device, const char *startName,
                        const char *durationName);

private:
    Core::FilterPtr pFilterImpl() const override;
    Core::CapabilityPtr cacheRatioArgument(const Core::Device &device, const Core::Device &controller);
    Core::CapabilityPtr surfacePriorityArgument(const Core::Device &device, const Core::CapabilityPtr &delay);
    void changeCacheRatio(BMICDevice &device, Common::copy_ptr<_CACHE_CONFIG_STATUS> cache,
                          Core::OperationReturn &result);
    void changeParameters(BMICDevice &device, Common::copy_ptr<_CONTROLLER_PARAMETERS> parameters,
                          Core::OperationReturn &result);
    void changeSurfaceAnalysis(BMICDevice &device, Core::OperationReturn &result);
    void changeSurfaceDelay(BMICDevice &device, Core::OperationReturn &result);
};

} // namespace Operations
