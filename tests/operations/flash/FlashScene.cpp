/*
 * Sets up a simulated controller with its SEPs for flash tests, runs operations on the discovered
 * devices and turns the simulator's request log into forms that are easy to compare. A scene
 * starts with discoverProcessors or discoverForFlash, which attach operations, load the fleet,
 * enumerate it and clear the log. Device lookups and perform come after that, and the log readers
 * last. Operation registrations last for the process, while the fleet and the log are renewed by
 * each scene.
 */
#include "FlashScene.h"

#include "tests/support/DiscoveryScene.h"

#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/MakeSEPFlashWorker.h"
#include "operations/flash/SEPFlashTable.h"
#include "operations/flash/WriteFlashSEPFirmware.h"
#include "operations/flash/WriteResetSEP.h"

#include "operations/discovery/DiscoverSEP.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/SEPProductId.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "schema/SEP.h"
#include "schema/Vocabulary.h"
#include "transport/SCSIStatus.h"

#include <gtest/gtest.h>

namespace FlashScene {

namespace {

constexpr uint8_t kWriteBuffer = 0x3B;

// Reads three bytes, highest first: 01 02 00 gives 0x010200, or 66048. The caller must make sure
// that at + 2 lies inside the CDB.
uint32_t bigEndian24(const std::vector<uint8_t> &cdb, std::size_t at)
{
    return static_cast<uint32_t>(cdb[at] << 16 | cdb[at + 1] << 8 | cdb[at + 2]);
}

} // namespace

namespace {

// Attached once per process, as the engine attaches: a second attachment would run twice.
void attachSEPDiscovery()
{
    // The initializer of a function-local static runs on the first call only, which is what keeps
    // repeated scenes from attaching twice.
    static const bool attached = [] {
        Operations::InstallSchemaHooks();
        DiscoveryScene::attachDiscovery();
        Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                       new DeviceOperationCreator<Operations::DiscoverSEP>());
        Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_SEPS);
        return true;
    }();
    (void)attached;
}

} // namespace

// Both strings are spliced into JSON text. seps is the inside of an array, and controllerKeys is
// either empty or begins with a comma, because it follows the last key of the controller.
void discoverProcessors(const std::string &seps, const std::string &controllerKeys)
{
    DiscoveryScene::loadFleet(R"({"controllers": [{"name": "ctl0", "board": "KOLVISH",
        "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "SIMCTL001", "multiPath": true)" +
                              controllerKeys + R"(, "seps": [)" + seps + "]}]}");
    // As the flash registration adds it: CHECK CONDITION, ILLEGAL REQUEST, ASC 0x2C.
    SCSIStatus::addStatusRow(0xFFFF, 0x02, 0x05, 0x2C, 0xFF, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
    // Must precede the enumeration, so that the SEP discovery is already attached to the
    // controller type when the devices are found.
    attachSEPDiscovery();
    DiscoveryScene::reenumerate();
    // Drops the requests made by the discovery itself, so a trail read later begins with the
    // test's own commands.
    OstrelSim::clearRequestLog();
}

void discoverForFlash(const std::string &seps, const std::string &controllerKeys)
{
    // Puts SEP discovery on the controller ahead of the flash operations; the second call, inside
    // discoverProcessors, then does nothing.
    attachSEPDiscovery();
    // Nothing here detaches these again, so scenes built later in the same process with
    // discoverProcessors alone also have the flash operations attached.
    static const bool attached = [] {
        Core::registerTypeRegistry(ATTR_VALUE_TYPE_SEP, DeviceOperationRegistry<Schema::SEP>::GetOperationList());
        Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                       new DeviceOperationCreator<Operations::WriteFlashSEPFirmware>());
        // The flash operation is registered for both the controller and the SEP, the reset for the
        // SEP only.
        Core::registerOperationCreator(ATTR_VALUE_TYPE_SEP,
                                       new DeviceOperationCreator<Operations::WriteFlashSEPFirmware>());
        Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_WRITE_FLASH_SEP_FIRMWARE);
        Core::attachOperation(ATTR_VALUE_TYPE_SEP, OPERATION_WRITE_FLASH_SEP_FIRMWARE);
        Core::registerOperationCreator(ATTR_VALUE_TYPE_SEP, new DeviceOperationCreator<Operations::WriteResetSEP>());
        Core::attachOperation(ATTR_VALUE_TYPE_SEP, OPERATION_WRITE_RESET_SEP);
        return true;
    }();
    (void)attached;
    discoverProcessors(seps, R"(, "firmwareRevision": "2.50")" + controllerKeys);
}

Core::DeviceOperationPtr flashOperation()
{
    return Core::DeviceOperationPtr(new Operations::WriteFlashSEPFirmware());
}

// The arguments are added to the operation passed in and stay there, so a separate run should
// start from a new one, as flashOperation returns.
Core::OperationReturn perform(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation,
                              const Arguments &arguments)
{
    for (const auto &[name, value] : arguments)
        operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name.c_str(),
                               Core::AttributeValue(value.c_str()));
    return device->Perform(operation);
}

// Passes the image as its address and size in decimal text. No bytes are copied, so the vector
// must stay alive and unresized until the operation has run.
Arguments imageArguments(const std::vector<uint8_t> &image)
{
    return {{ATTR_NAME_BUFFER_ADDRESS, std::to_string(reinterpret_cast<uintptr_t>(image.data()))},
            {ATTR_NAME_BUFFER_SIZE, std::to_string(image.size())}};
}

std::string availability(const Core::DevicePtr &device, const char *operation)
{
    if (device->HasOperation(operation))
        return "available";
    // Asked before the reason is fetched, so the lookup below is made only for an operation the
    // device lists as unavailable.
    if (!device->HasUnavailableOperation(operation))
        return "not attached";
    return device->GetUnavailableOperation(operation)->GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str();
}

namespace {

std::string bmicLine(const OstrelSim::LogEntry &entry)
{
    switch (entry.opcode) {
    case 0x98:
        return "pause " + std::to_string(entry.parameter);
    case 0x99:
        return "resume " + std::to_string(entry.parameter);
    case 0x15:
        return "identify";
    default:
        // Other opcodes appear in decimal, so 0xD2 reads "bmic 210".
        return "bmic " + std::to_string(entry.opcode);
    }
}

std::string scsiLine(const OstrelSim::LogEntry &entry)
{
    switch (entry.opcode) {
    case kWriteBuffer:
        // Prints the device, the whole second CDB byte, the buffer offset from bytes 3 to 5 and
        // the length from bytes 6 to 8. The CDB 3B 07 00 00 10 00 00 02 00 00 ends in "7 4096
        // 512".
        return "wb " + entry.device + " " + std::to_string(entry.cdb[1]) + " " +
               std::to_string(bigEndian24(entry.cdb, 3)) + " " + std::to_string(bigEndian24(entry.cdb, 6));
    case 0xC3:
        return "luns";
    case 0x02:
        return "rescan";
    default:
        return "scsi " + std::to_string(entry.opcode);
    }
}

} // namespace

// Lists the control requests in log order, one line each, which lets a test check sequences such
// as pause, transfers, resume. Other kinds of log entry are left out.
std::vector<std::string> commandTrail()
{
    std::vector<std::string> trail;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function != OstrelSim::Function::ControlObject)
            continue;
        trail.push_back(entry.code == OSTREL_CONTROL_BMIC ? bmicLine(entry) : scsiLine(entry));
    }
    return trail;
}

Core::DevicePtr controller()
{
    const Core::DeviceList controllers = DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    // A second controller makes the test fail but does not stop it; the first one is still
    // returned.
    EXPECT_EQ(controllers.size(), 1u);
    return *controllers.begin();
}

// The body receives neither the controller nor a way to set the result, so it has to report
// through what it captured.
Core::OperationReturn RunOnController::Visit(Schema::ArrayController &)
{
    body_();
    return Core::OperationReturn();
}

Core::DevicePtr processor(int number)
{
    return DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_SEP, ATTR_NAME_DEVICE_NUMBER, std::to_string(number));
}

// Builds a worker directly, without going through an operation. The normalized product id selects
// the table entry, so it must have the same form as the table's keys.
std::unique_ptr<SEPFlashThreadable> workerFor(const Core::DevicePtr &sep, const std::vector<uint8_t> &image)
{
    SEPFlashTable table;
    buildSEPFlashTable(table);
    const Common::string productId = SEPProductId::normalize(sep);
    return makeSEPFlashWorker(sep, productId, table[productId], {image.data(), static_cast<uint32_t>(image.size())});
}

// BMIC requests are excluded because their opcodes are numbered separately from SCSI ones, and an
// equal number would mean a different command.
std::vector<OstrelSim::LogEntry> requestsTo(const std::string &device, uint8_t opcode)
{
    std::vector<OstrelSim::LogEntry> found;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == OstrelSim::Function::ControlObject && entry.device == device &&
            entry.code != OSTREL_CONTROL_BMIC && entry.opcode == opcode)
            found.push_back(entry);
    }
    return found;
}

// Gives the same three CDB fields as the "wb" line of the trail, but as numbers and for one SEP.
std::vector<Transfer> transfersTo(const std::string &sep)
{
    std::vector<Transfer> transfers;
    for (const OstrelSim::LogEntry &entry : requestsTo(sep, kWriteBuffer))
        transfers.push_back({entry.cdb[1], bigEndian24(entry.cdb, 3), bigEndian24(entry.cdb, 6)});
    return transfers;
}

void failPassThrough(const std::string &sep, uint8_t opcode, const OstrelSim::Fault &outcome)
{
    // Works on a copy: the caller's outcome says how the request fails, while device, control code
    // and opcode are overwritten here to choose which request it hits.
    OstrelSim::Fault fault = outcome;
    fault.match.device = sep;
    fault.match.controlCode = OSTREL_CONTROL_PASSTHRU;
    fault.match.code = opcode;
    OstrelSim::injectFault(fault);
}

// Turns every value into text, so a test can compare numbers and strings in the same way.
Attributes attributesOf(const Core::OperationReturn &result)
{
    Attributes attributes;
    for (auto it = result.BeginAttributes(); it != result.EndAttributes(); ++it)
        attributes[(*it).first.c_str()] = (*it).second.toString().c_str();
    return attributes;
}

} // namespace FlashScene
