#pragma once

// Scenes for the flash-worker tests: one SAS controller with multipath reporting and enclosure
// processors of its own, discovered as the flash engine discovers them, and the workers the flash
// operation makes for them by their product's download mode.

#include "operations/flash/SEPFlashThreadable.h"

#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FlashScene {

// Loads a fleet of controller "ctl0" (SIMCTL001) with the given processors outside any enclosure,
// registers the device flash error's status row, and reenumerates with SEP discovery attached.
void discoverProcessors(const std::string &seps, const std::string &controllerKeys = "");

// discoverProcessors with the controller at firmware 2.50 (further controller keys may follow, each
// after a comma), and the processor flash and reset operations registered and attached to array
// controllers and processors and the reset to processors, as the flash engine attaches them.
void discoverForFlash(const std::string &seps, const std::string &controllerKeys = "");

// Performs the operation on the device with the arguments, each given as a plain value.
using Arguments = std::vector<std::pair<std::string, std::string>>;
Core::OperationReturn perform(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation,
                              const Arguments &arguments);
// A new processor flash operation, as the engine's creator makes it.
Core::DeviceOperationPtr flashOperation();

// The arguments that name the image by its address and size.
Arguments imageArguments(const std::vector<uint8_t> &image);

// What reached the controller and its processors, in order, one line per request: "pause 1",
// "resume 0", "wb <sep> <mode> <offset> <length>", "luns", "identify <number>", "rescan".
std::vector<std::string> commandTrail();

// The one array controller of the tree.
Core::DevicePtr controller();

// An operation on array controllers that runs the given body in its visit, under the tree lock
// that Perform holds, as the flash operation runs its workers.
class RunOnController : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    explicit RunOnController(std::function<void()> body) : Core::DeviceOperation(0), body_(std::move(body)) {}

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &) override;
    Common::string GetName() override { return "OPERATION_WRITE_FLASH_SEP_FIRMWARE"; }
    int GetKind() override { return 1; }

private:
    std::function<void()> body_;
};

// The processor of the tree with that device number.
Core::DevicePtr processor(int number);

// The unavailable reason of the operation on the device, or "available".
std::string availability(const Core::DevicePtr &device, const char *operation);

// The worker of the processor's normalised product: the class its download mode names.
std::unique_ptr<SEPFlashThreadable> workerFor(const Core::DevicePtr &sep, const std::vector<uint8_t> &image);

// One WRITE BUFFER transfer as the processor received it.
struct Transfer {
    uint8_t mode;
    uint32_t offset;
    uint32_t length;
    bool operator==(const Transfer &) const = default;
};
std::vector<Transfer> transfersTo(const std::string &sep);
// The pass-through requests of the opcode that reached the named device.
std::vector<OstrelSim::LogEntry> requestsTo(const std::string &device, uint8_t opcode);

// The next pass-through requests of the opcode to the processor fail as given.
void failPassThrough(const std::string &sep, uint8_t opcode, const OstrelSim::Fault &outcome);

using Attributes = std::map<std::string, std::string>;
Attributes attributesOf(const Core::OperationReturn &result);

} // namespace FlashScene
