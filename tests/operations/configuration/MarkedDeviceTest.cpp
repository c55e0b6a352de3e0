// The gates before a write and before a blink refuse to act on a tree that a failed read of the
// discovery left short, naming the read and the device that carries its mark (an enclosure, a cage,
// a logical drive), not the controller or box the write was asked of. Through the whole library as
// a host has it discovered, each control request of the discovery failed in turn, the three ways a
// request fails taking turns.
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/ModuleStateReset.h"
#include "tests/support/WriteFaultSweep.h"

#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/settings/WriteDeviceBlink.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/settings/DeviceVocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/FindController.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using ConfigurationScene::perform;
using ConfigurationScene::text;

constexpr char kReadFailed[] = ": read failed";

// The reads whose marks each device of the tree carries, by the device's unique id.
std::map<std::string, std::set<std::string>> marks()
{
    std::map<std::string, std::set<std::string>> found;
    Core::DeviceList all;
    Core::DeviceFinder(Core::DeviceFactory().GetRoot()).FindAll(all, Core::DeviceFinder::SCOPE_DESCENDANTS);
    for (const Core::DevicePtr &device : all) {
        if (!device->HasPrivateAttribute(ATTR_NAME_UNREAD_VALUE))
            continue;
        std::istringstream lines(device->GetPrivateAttribute(ATTR_NAME_UNREAD_VALUE).toString().c_str());
        for (std::string line; std::getline(lines, line);)
            found[device->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str()].insert(line);
    }
    return found;
}

struct Case {
    const char *name;
    std::function<void()> scene;
    // The device the write is asked of, and the write.
    std::function<Core::DevicePtr()> asked;
    std::function<Core::DeviceOperation *()> operation;
    std::vector<std::pair<const char *, std::string>> arguments;
};

Core::DevicePtr controller()
{
    const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    return controllers.empty() ? Core::DevicePtr() : *controllers.begin();
}

// The box's logical drive 0, whose deletion the configuration gate stands before.
Core::DevicePtr logicalDrive0()
{
    return deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, "0");
}

// Each request of the case's discovery failed in turn: a refusal for a read that failed names the
// device that carries its mark; and some refusal names a device below the controller or box that
// the write was asked of.
TEST(MarkedDevice, AGateNamesTheDeviceThatCarriesTheMark)
{
    const Case cases[] = {
        {"blink a controller whose enclosure holds four of its eight drives",
         [] { WholeLibraryScene::discoverOnce(WholeLibraryScene::enclosureFleet()); },
         controller,
         [] { return new Operations::WriteDeviceBlink(); },
         {{ATTR_NAME_BLINK_INTERVAL, "30"}}},
        {"delete logical drive 0 of a box of two controllers",
         [] { WholeLibraryScene::discoverOnce(WholeLibraryScene::pairedBoxFleet()); },
         logicalDrive0,
         [] { return new Operations::WriteDeleteLogicalDrive(); },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const sweep::WriteCase write{c.name, c.scene, [] { return Core::OperationReturn(); }};
        ModuleStateReset::restore();
        const std::vector<sweep::RequestKey> requests = sweep::controlRequests(sweep::sceneCalls(write));
        ASSERT_FALSE(requests.empty());
        std::size_t belowController = 0;
        for (std::size_t index = 0; index < requests.size(); ++index) {
            const sweep::FaultKind kind = sweep::kindByTurns(index);
            SCOPED_TRACE("request " + std::to_string(index) + " (opcode " +
                         std::to_string(std::get<2>(requests[index])) + " to '" + std::get<0>(requests[index]) +
                         "'), " + sweep::kindName(kind));
            sweep::discoverWith(write, {requests[index], sweep::occurrenceOf(requests, index), kind});
            const Core::DevicePtr asked = c.asked();
            if (asked.get() == nullptr)
                continue;
            // The write's refusal has the tree read again, which takes the marks away.
            const std::map<std::string, std::set<std::string>> marked = marks();
            const Core::OperationReturn result = perform(asked, c.operation(), c.arguments);
            const std::string read = text(result, ATTR_NAME_REFUSED_READ);
            if (!read.ends_with(kReadFailed))
                continue;
            const std::string named = text(result, ATTR_NAME_REFUSED_DEVICE);
            const auto carried = marked.find(named);
            EXPECT_TRUE(carried != marked.end() &&
                        carried->second.contains(read.substr(0, read.size() - sizeof kReadFailed + 1)))
                << named << " carries no mark of " << read;
            if (named != attribute(Schema::FindController(asked), ATTR_NAME_UNIQUE_ID))
                ++belowController;
        }
        EXPECT_GT(belowController, 0u) << "no refusal names a device below the controller";
    }
}

} // namespace
