/*
 * Builds JSON descriptions of simulated controllers and storage boxes, and discovers them with the
 * library's operations attached. The fleet functions return text; nothing is loaded until a caller
 * passes it to discover or discoverOnce. Both of these attach the library first, then load the
 * fleet, run their discovery and clear the simulator's request log. The operation lists are shared
 * by the whole process, so a count of restores decides whether they can be kept from one scene to
 * the next.
 */
#include "tests/operations/configuration/WholeLibraryScene.h"

#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/LargeControllerScene.h"
#include "tests/support/ModuleStateReset.h"

#include "bench/support/LibraryBringUp.h"

#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteConfigureUnusedSpace.h"
#include "operations/configuration/WriteCreateArray.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteManageSpareDrive.h"

#include "core/DeviceOperationCreator.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"

#include <set>
#include <vector>

namespace WholeLibraryScene {
namespace {

// Type selects the registry whose list is used, while the type string names that list to Core, so
// the two must stand for the same device type: Schema::Array goes with ATTR_VALUE_TYPE_ARRAY.
template <class Operation, class Type>
void offer(const char *type, const char *name)
{
    Core::OperationList *list = DeviceOperationRegistry<Type>::GetOperationList();
    Core::registerTypeRegistry(type, list);
    Core::registerOperationCreator(type, new DeviceOperationCreator<Operation>());
    // The bring-up may have attached this operation already; the check keeps it from standing in
    // the list twice.
    if (!DiscoveryScene::holdsOperation(*list, name))
        Core::attachOperation(type, name);
}

// ctl0 with an enclosure in box 0 and the drives given: those of the set in its bays; the further
// keys of the enclosure and of the controller each after a comma.
std::string enclosedFleet(const std::vector<int> &drives, const std::set<int> &enclosed,
                          const std::string &logicalDrives, const std::string &enclosureKeys = "",
                          const std::string &controllerKeys = "")
{
    std::string list;
    for (int number : drives) {
        list += std::string(list.empty() ? "" : ", ") + R"({"number": )" + std::to_string(number) +
                R"(, "blocks": 1000000)";
        // Bays count from 1 and drive numbers from 0: drive 0 sits in bay 1, drive 7 in bay 8.
        // With 12 bays, 11 is the highest number that fits. A drive outside the set gets neither
        // key.
        if (enclosed.contains(number))
            list += R"(, "boxIndex": 0, "bay": )" + std::to_string(number + 1);
        list += "}";
    }
    // The further keys are pasted in just before the closing brace of their object, which is why
    // each must bring its own leading comma; empty strings leave the JSON valid.
    return R"({"controllers": [{"name": "ctl0", "board": "YARVO_T",
        "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "SIMCTL001",
        "enclosures": [{"boxIndex": 0, "bays": 12, "serialNumber": "E0")" +
           enclosureKeys + R"(}], "physicalDrives": [)" + list + R"(], "logicalDrives": [)" + logicalDrives + "]" +
           controllerKeys + "}]}";
}

// The whole library attached on lists that a full restore emptied. A sweep discovers its scene
// once per fault: attaching every module pair again each time cost the most of its run, so the
// lists stay while no restore has emptied them since this scene filled them.
void attachWholeLibrary()
{
    // Starts at the largest unsigned long, which no real count of restores reaches, so the first
    // call takes the full path.
    static unsigned long attachedAfter = ~0ul;
    if (ModuleStateReset::restores() == attachedAfter) {
        ModuleStateReset::restoreKeepingOperations();
        // The reset also took what the bring-up installs besides the lists (the refresh after a
        // partial write, status texts, event sources); the bring-up again attaches nothing twice.
        bringUpWholeLibrary();
        return;
    }
    ModuleStateReset::restore();
    bringUpWholeLibrary();
    offer<Operations::WriteConfigureUnassignedPhysicalDrive, Schema::ArrayController>(
        ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE);
    offer<Operations::WriteCreateArray, Schema::ArrayController>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                                                 OPERATION_WRITE_CREATE_ARRAY);
    offer<Operations::WriteConfigureUnusedSpace, Schema::Array>(ATTR_VALUE_TYPE_ARRAY,
                                                                OPERATION_WRITE_CONFIGURE_UNUSED_SPACE);
    offer<Operations::WriteCreateLogicalDrive, Schema::Array>(ATTR_VALUE_TYPE_ARRAY,
                                                              OPERATION_WRITE_CREATE_LOGICAL_DRIVE);
    offer<Operations::WriteManageSpareDrive, Schema::Array>(ATTR_VALUE_TYPE_ARRAY, OPERATION_WRITE_MANAGE_SPARE_DRIVE);
    // Read after the restore above, so that this function's own restore is included; a full
    // restore by another scene then makes the counts differ and the lists are filled again.
    attachedAfter = ModuleStateReset::restores();
}

} // namespace

void discover(const std::string &fleet)
{
    attachWholeLibrary();
    DiscoveryScene::loadFleet(fleet);
    ArrayResizeScene::rediscover();
    // Cleared last, so that the log holds a write's requests without those of the discovery before
    // it.
    OstrelSim::clearRequestLog();
}

void discoverOnce(const std::string &fleet)
{
    attachWholeLibrary();
    DiscoveryScene::loadFleet(fleet);
    DiscoveryScene::reenumerate();
    OstrelSim::clearRequestLog();
}

std::string cageFleet()
{
    using LogicalDriveFleet::logicalDrive;
    // Drive 4 is left out, so bay 5 stays empty and the unassigned drives 5 to 7 take bays 6 to 8.
    const std::vector<int> drives{0, 1, 2, 3, 5, 6, 7};
    return enclosedFleet(drives, {drives.begin(), drives.end()},
                         logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(1, "[0, 1]", 2, 8160) + ", " +
                             logicalDrive(2, "[2, 3]", 2, 0));
}

std::string twelveDriveFleet()
{
    return ArrayCreationScene::fleetWith(ArrayCreationScene::equalDrives(12),
                                         LogicalDriveFleet::logicalDrive(0, "[0, 1]", 2, 0));
}

std::string sepAndTapeFleet()
{
    const std::vector<int> drives{0, 1, 2, 3};
    // The SEP goes inside the enclosure and the tape beside the controller's drives. The tape's
    // bay 12 is clear of bays 1 to 4, which drives 0 to 3 take.
    return enclosedFleet(drives, {drives.begin(), drives.end()}, LogicalDriveFleet::logicalDrive(0, "[0, 1]", 2, 0),
                         R"(, "seps": [{"number": 256, "productId": "Qev26", "firmwareRevision": "2.10"}])",
                         R"(, "tapeDrives": [{"number": 8, "productId": "ULTRIUM 5", "serialNumber": "T8",
                             "boxIndex": 0, "bay": 12}])");
}

std::string enclosureFleet()
{
    return enclosedFleet({0, 1, 2, 3, 4, 5, 6, 7}, {0, 2, 3, 5}, "");
}

std::string largeControllerFleet()
{
    using LargeControllerScene::logicalDrive;
    std::string mirror = logicalDrive(0, "[0, 1]", 0);
    // The spare goes in ahead of the layout key. This relies on logicalDrive writing exactly that
    // text: if find misses it, insert throws std::out_of_range.
    mirror.insert(mirror.find(R"(, "layout")"), R"(, "spares": [4])");
    return R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
        "serialNumber": "SIMCTL001", "maxLogicalDrives": 64, "maxPhysicalDrives": 256, "logicalDrives": [)" +
           mirror + ", " + logicalDrive(5, "[2, 3]", 0) + R"(], "physicalDrives": [)" +
           LargeControllerScene::drivesNumbered({0, 1, 2, 3, 4, 5, 6, 7, 130, 131}) + "]}]}";
}

namespace {

// Shared by both box fleets, so each must have drives 0, 1, 4 and 5. Drives 2 and 3 stay free, and
// the sweep expands the array of logical drive 0 with them.
std::string boxLogicalDrives()
{
    using LogicalDriveFleet::logicalDrive;
    return logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(1, "[0, 1]", 2, 8160) + ", " +
           logicalDrive(2, "[4, 5]", 2, 0);
}

} // namespace

std::string enclosureBoxFleet()
{
    std::string drives;
    for (int number = 0; number < 8; ++number)
        drives += (drives.empty() ? "" : ", ") + std::string(R"({"number": )") + std::to_string(number) +
                  R"(, "blocks": 1000000, "boxIndex": 0, "bay": )" + std::to_string(number + 1) + "}";
    return R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0",
        "serialNumber": "CTL1", "productId": "QEV2410s", "chassisSerialNumber": "BOX1",
        "enclosures": [{"boxIndex": 0, "bays": 12, "serialNumber": "E0"}], "logicalDrives": [)" +
           boxLogicalDrives() + R"(], "physicalDrives": [)" + drives + "]}]}]}";
}

std::string pairedBoxFleet()
{
    // One text serves both paths, so they show the same chassis serial number and the same drives;
    // only the controller serial numbers, CTL1 and CTL2, and the redundancy keys differ. It leaves
    // its object open for the caller to close.
    const std::string box = R"("productId": "QEV2410s", "chassisSerialNumber": "BOX1", "logicalDrives": [)" +
                            boxLogicalDrives() + R"(], "physicalDrives": [)" + LogicalDriveFleet::physicalDrives(6) +
                            "]";
    return R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0", "serialNumber": "CTL1", )" +
           box + R"(}]}, {"name": "hba1", "remoteDevices": [{"name": "box1", "serialNumber": "CTL2", )" +
           R"("redundancy": {"supportedModes": 3, "mode": 1, "status": 0}, )" + box + "}]}]}";
}

} // namespace WholeLibraryScene
