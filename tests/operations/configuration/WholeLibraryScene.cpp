#include "tests/operations/configuration/WholeLibraryScene.h"

#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/ModuleStateReset.h"

#include "bench/support/LibraryBringUp.h"

#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteConfigureUnusedSpace.h"
#include "operations/configuration/WriteCreateArray.h"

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

namespace WholeLibraryScene {
namespace {

template <class Operation, class Type>
void offer(const char *type, const char *name)
{
    Core::OperationList *list = DeviceOperationRegistry<Type>::GetOperationList();
    Core::registerTypeRegistry(type, list);
    Core::registerOperationCreator(type, new DeviceOperationCreator<Operation>());
    if (!DiscoveryScene::holdsOperation(*list, name))
        Core::attachOperation(type, name);
}

} // namespace

void discover(const std::string &fleet)
{
    ModuleStateReset::restore();
    bringUpWholeLibrary();
    offer<Operations::WriteConfigureUnassignedPhysicalDrive, Schema::ArrayController>(
        ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE);
    offer<Operations::WriteCreateArray, Schema::ArrayController>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                                                 OPERATION_WRITE_CREATE_ARRAY);
    offer<Operations::WriteConfigureUnusedSpace, Schema::Array>(ATTR_VALUE_TYPE_ARRAY,
                                                                OPERATION_WRITE_CONFIGURE_UNUSED_SPACE);
    DiscoveryScene::loadFleet(fleet);
    ArrayResizeScene::rediscover();
    OstrelSim::clearRequestLog();
}

std::string cageFleet()
{
    using LogicalDriveFleet::logicalDrive;
    std::string drives;
    for (int number : {0, 1, 2, 3, 5, 6, 7})
        drives += std::string(drives.empty() ? "" : ", ") + R"({"number": )" + std::to_string(number) +
                  R"(, "blocks": 1000000, "boxIndex": 0, "bay": )" + std::to_string(number + 1) + "}";
    return R"({"controllers": [{"name": "ctl0", "board": "YARVO_T",
        "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "SIMCTL001",
        "enclosures": [{"boxIndex": 0, "bays": 12, "serialNumber": "E0"}],
        "physicalDrives": [)" +
           drives + R"(], "logicalDrives": [)" + logicalDrive(0, "[0, 1]", 2, 0) + ", " +
           logicalDrive(1, "[0, 1]", 2, 8160) + ", " + logicalDrive(2, "[2, 3]", 2, 0) + "]}]}";
}

} // namespace WholeLibraryScene
