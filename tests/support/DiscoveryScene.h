#pragma once

// Scenes for the discovery tests: a fleet of the simulated device-information library described
// in the test, scripted controller replies built from the payload records, this step's operations
// registered and attached as the flash engine attaches them, and the root reenumerated over it.

#include "commands/payloads/IdentifyController.h"
#include "core/Device.h"
#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "schema/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace DiscoveryScene {

// Has the library model the fleet that the JSON text describes, with no fault, script or logged
// request, and a tree that holds no device of an earlier fleet.
void loadFleet(const std::string &json);
// The next loadFleet runs the action once the fleet is loaded, before anything reads it, so that a
// scene's first discovery meets what it sets up (a fault of the library).
void afterNextLoad(std::function<void()> action);
// The next loadFleet has the first BMIC request of the opcode to the named device end in CHECK
// CONDITION once the fleet is loaded, so that a scene's first discovery meets the refusal.
void refuseFirstAfterNextLoad(const std::string &device, uint8_t opcode);
// The next loadFleet injects the fault once the fleet is loaded, so that a scene's first discovery
// meets it (a library-information read refused, say).
void injectAfterNextLoad(const OstrelSim::Fault &fault);

// The next BMIC requests of the opcode to the named device (every one by default) get these bytes
// as their reply; replies set up earlier are used up first.
void answerBmic(const std::string &device, uint8_t opcode, const void *reply, std::size_t length,
                uint32_t times = OstrelSim::kAlways);
template <class Record>
void answerBmic(const std::string &device, uint8_t opcode, const Record &reply, uint32_t times = OstrelSim::kAlways)
{
    answerBmic(device, opcode, &reply, sizeof reply, times);
}

// The next BMIC requests of the opcode to the named device (every one by default) end in CHECK
// CONDITION.
void failBmic(const std::string &device, uint8_t opcode, OstrelSim::Sense sense = {5, 0x24, 0},
              uint32_t times = OstrelSim::kAlways);

// The opcodes of the BMIC requests that reached the named device, in order.
std::vector<uint8_t> bmicOpcodesTo(const std::string &device);
bool sentTo(const std::string &device, uint8_t opcode);

// An IDENTIFY CONTROLLER reply with the given firmware revision and nothing else set.
_IDENTIFY_CONTROLLER identifyReply(const char *firmwareRevision = "2.50");

// Registers the operations of controller discovery and attaches them in the flash engine's
// order: host bus adapters, then array controllers on the root; the information read on array
// controllers.
void attachDiscovery();

// attachDiscovery, then the operation on array controllers after the information read, as a host
// that wants it attaches it.
template <class Operation>
void attachOnArrayControllers(const char *name)
{
    attachDiscovery();
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, new DeviceOperationCreator<Operation>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, name);
}

// Whether the type's list holds an operation of that name: a scene that must attach an operation once
// a case, as a second attachment would run it twice, asks before it attaches.
bool holdsOperation(const Core::OperationList &operations, const char *name);

// attachDiscovery, then array discovery on array controllers, logical-drive discovery on arrays
// and disk-extent discovery on logical drives.
void attachArraysAndLogicalDrives();

// A fleet of one SAS controller, ctl0 (KOLVISH at PCI 3:0.0, serial number SIMCTL001), with the
// further controller keys given (each after a comma).
std::string simctl001With(const std::string &keys);

// A fleet of one adapter, hba0, that reaches the storage system box0 (chassis serial number BOX1)
// with the given enclosures.
std::string box1With(const std::string &enclosures);
// The storage system of box1With discovered below the process's root, with its remote controller
// (whose SAS features number its devices), and a storage enclosure put below it with box index
// 0; null when the storage system is not found. Installs the schema hooks of module start.
Core::DevicePtr storageSystemEnclosure();

// The fleet loaded and its storage system BOX1 discovered below the process's root as a
// reenumeration finds it: the adapters, the box, its controllers and their information reads, with
// the schema hooks of module start; the request log starts empty. Null when the box is not found.
Core::DevicePtr discoverStorageSystem(const std::string &json);

// Reenumerates the process's root with the default policy and gives the root.
Core::DevicePtr reenumerate();

// The first array controller at or below the root.
Core::DevicePtr firstController();
// The devices of the type at or below the root, depth first.
Core::DeviceList devicesOfType(const char *type);
// The one device of the type whose attribute reads as given; null when none.
Core::DevicePtr deviceWith(const char *type, const char *name, const std::string &value);

std::string attribute(const Core::DevicePtr &device, const char *name);
// The attribute's text, or "(absent)".
std::string attributeOrAbsent(const Core::DevicePtr &device, const char *name);
std::string privateText(const Core::DevicePtr &device, const char *name);
// The unique ids of the device's children, in order.
std::vector<std::string> childIds(const Core::DevicePtr &device);
// A storage enclosure put below the device by hand, as storage-enclosure discovery would, with
// the given private box index.
Core::DevicePtr enclosureBelow(const Core::DevicePtr &parent, const Common::Any &boxIndex);

} // namespace DiscoveryScene
