/*
 * Runs a storage system against the simulated library and judges it by the requests that reach the
 * log. The fixture loads a fleet of three controllers, fetches their handles and builds a box with
 * one child for each. The rescan tests then look at which controllers were asked and in what
 * order, and the last test at which path a request takes. Each test clears the log after its
 * preparations, so that only the call under test is counted.
 */
#include "SchemaTestSupport.h"

#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using SchemaTest::add;

const char *const controllerNames[] = {"ctlA", "ctlB", "ctlC"};

class StorageSystemLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OstrelSim::reset();
        // The process id keeps test processes that run side by side from overwriting each other's
        // fleet file.
        const std::string path = testing::TempDir() + "rescan-fleet-" + std::to_string(getpid()) + ".json";
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before loadFleet reads it.
        std::ofstream(path) << R"({"controllers": [{"name": "ctlA"}, {"name": "ctlB"}, {"name": "ctlC"}]})";
        ASSERT_TRUE(OstrelSim::loadFleet(path).ok);
        std::remove(path.c_str());
        for (const char *name : controllerNames) {
            OstrelSim::Match controllerRescan;
            controllerRescan.device = name;
            controllerRescan.controlCode = OSTREL_CONTROL_SCSI;
            // Scripts a standing reply to SCSI control requests for each controller; a rescan
            // fault injected by a test concerns a different function.
            OstrelSim::scriptReply({controllerRescan, {}, OstrelSim::kAlways});
        }
    }

    // The library's handles of the fleet's controllers, in fleet order.
    static std::vector<void *> controllerHandles()
    {
        std::vector<void *> handles;
        void *collection = nullptr;
        EXPECT_EQ(OstrelOpenObject(nullptr, OSTREL_CLASS_ARRAY_CONTROLLERS, &collection, 0, 0), OSTREL_STATUS_SUCCESS);
        for (uint32_t index = 0; index < 3; ++index) {
            // The slot is added before its address is taken. The library writes the handle
            // straight into it, and a later push_back may move the vector without harm, since each
            // address is used for one call only.
            handles.push_back(nullptr);
            EXPECT_EQ(OstrelEnumObject(collection, OSTREL_CLASS_MEMBER, index, &handles.back(), 0, 0),
                      OSTREL_STATUS_SUCCESS);
        }
        return handles;
    }

    // The box's controllers below a storage system, in tree order, each on its own handle.
    Core::DevicePtr systemOfControllers()
    {
        Core::DevicePtr system = SchemaTest::storageSystem("S");
        const std::vector<void *> handles = controllerHandles();
        for (uint32_t index = 0; index < 3; ++index) {
            OstrelDeviceRecord record;
            // Handles and names run in the same fleet order, so the child named ctlB also talks to
            // ctlB, and the log can be compared by name.
            record.handle = handles[index];
            const unsigned char option = 1;
            const unsigned short maxLogical = 32;
            const unsigned short maxPhysical = 128;
            add(system, new Schema::ArrayController(record, option, maxLogical, maxPhysical,
                                                    Common::string(controllerNames[index])));
        }
        return system;
    }

    static std::vector<std::string> rescannedControllers()
    {
        std::vector<std::string> rescanned;
        for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
            // Other requests that a rescan may cause are logged too, so the function and the code
            // are both needed to pick out the rescans.
            if (entry.function == OstrelSim::Function::SetObjectInfo && entry.code == OSTREL_SET_RESCAN)
                rescanned.push_back(entry.device);
        }
        return rescanned;
    }
};

TEST_F(StorageSystemLibraryTest, RescansEveryControllerOfTheBox)
{
    Core::DevicePtr system = systemOfControllers();
    OstrelSim::clearRequestLog();
    EXPECT_TRUE(SchemaTest::as<Schema::StorageSystem>(system).rescan());
    EXPECT_EQ(rescannedControllers(), (std::vector<std::string>{"ctlA", "ctlB", "ctlC"}));
}

TEST_F(StorageSystemLibraryTest, StopsAtTheFirstControllerThatFails)
{
    Core::DevicePtr system = systemOfControllers();
    OstrelSim::Fault refused;
    refused.match.function = OstrelSim::Function::SetObjectInfo;
    refused.match.device = "ctlB";
    refused.libraryStatus = OSTREL_STATUS_NOT_SUPPORTED;
    // The fault never wears off, so a second try at ctlB would fail as well and appear in the log
    // as a second entry. The refused request is logged, which is why ctlB is expected in the list
    // and ctlC is not.
    refused.times = OstrelSim::kAlways;
    OstrelSim::injectFault(refused);
    OstrelSim::clearRequestLog();
    EXPECT_FALSE(SchemaTest::as<Schema::StorageSystem>(system).rescan());
    EXPECT_EQ(rescannedControllers(), (std::vector<std::string>{"ctlA", "ctlB"}));
}

TEST_F(StorageSystemLibraryTest, ABoxWithoutControllersRescansNothingAndSucceeds)
{
    Core::DevicePtr system = SchemaTest::storageSystem("S");
    OstrelSim::clearRequestLog();
    EXPECT_TRUE(SchemaTest::as<Schema::StorageSystem>(system).rescan());
    EXPECT_TRUE(rescannedControllers().empty());
}

// Whatever order the paths come in, the box is reached through the path that it prefers.
TEST_F(StorageSystemLibraryTest, SendsThroughThePreferredPath)
{
    const std::vector<void *> handles = controllerHandles();
    // In both rounds ctlB is the preferred path and ctlA the other one; just the order in which
    // the system learns of them changes. Picking the first or the last path added would fail one
    // of the rounds.
    for (bool preferredFirst : {true, false}) {
        SCOPED_TRACE(preferredFirst ? "preferred path added first" : "preferred path added last");
        OstrelDeviceRecord preferred;
        preferred.handle = handles[1];
        preferred.preferred = 1;
        OstrelDeviceRecord other;
        other.handle = handles[0];
        const unsigned short maxLogical = 32;
        const unsigned short maxPhysical = 128;
        Schema::StorageSystem system(preferredFirst ? preferred : other, maxLogical, maxPhysical, Common::string("S"),
                                     Common::string("BOX"), Common::string("ATTR_VALUE_BUS_TYPE_FIBRE"));
        system.AddDeviceRecord(preferredFirst ? other : preferred);
        OstrelSim::clearRequestLog();
        BmicRequest request;
        request.direction = 2;
        request.opcode = 0x98;
        request.parameter = 1;
        static_cast<BMICDevice &>(system).send(request);
        const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
        // Exactly one entry means that the other path was not tried as well. The check has to stop
        // the test on failure, because the next lines index the log.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].device, "ctlB");
        EXPECT_EQ(log[0].opcode, 0x98);
    }
}

} // namespace
