/*
 * Sets up the simulated controller ctl0 for the flash tests, performs operations on it and reads
 * back what it received. A test discovers the controller first, may then hang drives below it or
 * arm a fault, performs an operation and finally looks at the request log. The log and the faults
 * belong to the simulator and are shared by everything in the process.
 */
#include "tests/operations/flash/ControllerScene.h"

#include "tests/support/DiscoveryScene.h"

#include "core/AttributePublisher.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <cstdlib>

namespace ControllerScene {

Core::DevicePtr discoverController(const std::string &keys)
{
    // The fleet has to be loaded before the enumeration that reads it. The log is cleared last, so
    // that the requests of the discovery are not counted as those of an operation.
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(keys));
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::reenumerate();
    OstrelSim::clearRequestLog();
    return DiscoveryScene::firstController();
}

Core::DevicePtr driveBelow(const Core::DevicePtr &parent, const char *deviceNumber)
{
    OstrelDeviceRecord record{};
    // Numbered as its attribute says, so that drives below one parent stay apart.
    const auto number = static_cast<unsigned short>(deviceNumber == nullptr ? 0 : std::atoi(deviceNumber));
    // A null number gives drive 0 without the attribute; text that does not start with a number
    // also gives 0, but keeps its attribute.
    Core::DevicePtr drive(new Schema::PhysicalDrive(record, number, 0));
    if (deviceNumber != nullptr)
        Core::AttributePublisher::Publish(*drive, Core::Attribute(ATTR_NAME_DEVICE_NUMBER, deviceNumber));
    parent->AddChildDevice(drive);
    return drive;
}

Core::OperationReturn perform(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation,
                              const Arguments &arguments)
{
    // The arguments are added to the caller's operation object, not to a copy.
    for (const auto &[name, value] : arguments)
        operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name.c_str(),
                               Core::AttributeValue(value.c_str()));
    return device->Perform(operation);
}

Arguments imageArguments(const std::vector<uint8_t> &image)
{
    // Only the address is passed on, so the vector must stay alive and unchanged in size until the
    // operation has been performed; a temporary would leave the address dangling.
    return {{"ATTR_NAME_BUFFER_ADDRESS", std::to_string(reinterpret_cast<uintptr_t>(image.data()))},
            {"ATTR_NAME_BUFFER_SIZE", std::to_string(image.size())}};
}

std::vector<OstrelSim::LogEntry> bmicRequestsTo(const std::string &device)
{
    std::vector<OstrelSim::LogEntry> requests;
    // The code 0x8001 is the one refusalOf matches, so a request that a fault can meet is also one
    // that is listed here.
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        if (entry.function == OstrelSim::Function::ControlObject && entry.code == 0x8001 && entry.device == device)
            requests.push_back(entry);
    return requests;
}

namespace {

// A refusal with command status 1 of the next BMIC request to ctl0 of the opcode and parameter.
OstrelSim::Fault refusalOf(uint8_t opcode, uint32_t parameter)
{
    OstrelSim::Fault fault;
    fault.match.device = "ctl0";
    fault.match.controlCode = 0x8001;
    fault.match.code = opcode;
    fault.match.parameter = parameter;
    fault.commandStatus = 1;
    return fault;
}

} // namespace

void refuseOnce(uint8_t opcode, uint32_t parameter, uint8_t ascq)
{
    OstrelSim::Fault fault = refusalOf(opcode, parameter);
    // The SCSI status and the sense are what turn this into a command that is not carried out.
    fault.scsiStatus = 2;
    fault.sense = {5, 0x2C, ascq};
    OstrelSim::injectFault(fault);
}

void refuseOnceAfterTaking(uint8_t opcode, uint32_t parameter)
{
    // Without a SCSI status or sense, command status 1 alone reports the failure after the work is
    // done.
    OstrelSim::injectFault(refusalOf(opcode, parameter));
}

} // namespace ControllerScene
