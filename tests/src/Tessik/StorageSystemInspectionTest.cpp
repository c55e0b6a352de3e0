#include "EngineScene.h"
#include "FlushWatch.h"

#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"

#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "platform/process/ProcessControl.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// The default fleet's storage system: a box whose array controller (HARROW, "Nalvo7300c") and whose
// enclosure processor ("QEV2410s SEP") both run 3.00.
Core::DevicePtr storageSystem()
{
    const Core::DeviceList systems = devicesOfType(Core::DeviceFactory().GetRoot(), ATTR_VALUE_TYPE_STORAGE_SYSTEM);
    return systems.size() == 1 ? *systems.begin() : Core::DevicePtr();
}

std::string valueOf(const std::string &block, const std::string &element)
{
    const std::string open = "<" + element + " value=\"";
    const std::size_t start = block.find(open);
    if (start == std::string::npos)
        return "";
    const std::size_t from = start + open.size();
    return block.substr(from, block.find('"', from) - from);
}

// Each device entry of the report as "product type active action".
std::vector<std::string> reportEntries(const std::string &report)
{
    std::vector<std::string> entries;
    for (std::size_t at = report.find("<device>"); at != std::string::npos; at = report.find("<device>", at + 1)) {
        const std::string block = report.substr(at, report.find("</device>", at) - at);
        entries.push_back(valueOf(block, "product_id") + " " + valueOf(block, "type") + " " +
                          valueOf(block, "active_version") + " " + valueOf(block, "action"));
    }
    return entries;
}

TEST(StorageSystemInspection, ReportsTheBoxsControllerOrItsApplicableUnitsInDiscoveryMode)
{
    struct Case {
        const char *name;
        const char *products;
        const char *version;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"the controller is applicable", "Nalvo7300c", "3.10", {"Nalvo7300c Controller ROM 3.00 upgrade"}},
        {"only its enclosure processor is", "QEV2410s", "3.00", {"QEV2410s SEP Controller ROM 3.00 rewrite"}},
        {"neither is", "Qev99", "3.00", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        session.loadFleet("");
        session.writeImage(c.version);
        TessikFlash &engine =
            session.start({"/d", "C:\\report.xml", "/t", c.products, "/v", c.version, "/i", "C:\\rom.srec"});
        engine.discover();
        ASSERT_NE(storageSystem().get(), nullptr);
        OstrelSim::clearRequestLog();

        EXPECT_EQ(engine.inspectStorageSystem(storageSystem()), STATUS_NOTHING_FAILED);
        engine.install();
        EXPECT_EQ(reportEntries(EngineTest::readFile(session.folder() + "/C/report.xml")), c.entries);
        EXPECT_TRUE(session.logged("Nalvo7300c:"));
        EXPECT_TRUE(session.logged("Found Controller Nalvo7300c"));
        EXPECT_TRUE(session.logged("OPERATION_DISCOVER_ARRAY_CONTROLLERS successful"));
        EXPECT_TRUE(session.logged("OPERATION_DISCOVER_STORAGE_ENCLOSURES successful"));
    }
}

// Outside discovery mode the box's own controller is flashed at once, during discovery, whenever
// it is applicable (a flash request always forces), and its answer ends the walk; the enclosure
// image is never written into the controller when only the box's processor is applicable.
TEST(StorageSystemInspection, FlashesAnApplicableControllerAtOnceAndNeverForItsUnits)
{
    struct Case {
        const char *name;
        const char *products;
        const char *version;
        int answer;
        bool flashed;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a newer controller image",
         "Nalvo7300c",
         "3.10",
         STATUS_FLASH_FAILED,
         true,
         {"Unit has 3.00 vs 3.10", "Unit Requires Flashing.",
          "Nalvo7300c:  Name: SIMBOX0001  Serial# SIMBOX0001  ROM Version: 3.00", "Requesting array flash."}},
        {"an image of the same version",
         "Nalvo7300c",
         "3.00",
         STATUS_FLASH_FAILED,
         true,
         {"Unit has 3.00 vs 3.00", "ROM is up to date.", "Requesting array flash."}},
        {"only the processor is applicable",
         "QEV2410s",
         "3.10",
         STATUS_NOTHING_FAILED,
         false,
         {"   Found 1 Enclosures/SEPs", "Unit has 3.00 vs 3.10", "Unit Requires Flashing.",
          "Nalvo7300c:  Name: SIMBOX0001  Serial# SIMBOX0001  ROM Version: 3.00", "   Box: 1  SEP ROM Version: 3.00",
          "   The unit is not flashed: this update does not flash the enclosure units of a storage system."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        session.loadFleet("");
        TessikFlash &engine = session.startFlash(c.products, c.version);
        engine.discover();
        ASSERT_NE(storageSystem().get(), nullptr);
        OstrelSim::clearRequestLog();

        // The simulated box takes no enclosure image as controller firmware: the flash fails, and
        // its failure is the answer.
        EXPECT_EQ(engine.inspectStorageSystem(storageSystem()), c.answer);
        for (const std::string &line : c.lines)
            EXPECT_TRUE(session.logged(line)) << line;
        EXPECT_EQ(session.logged("Requesting array flash."), c.flashed);
        EXPECT_EQ(session.logged("The array flash operation failed:"), c.flashed);
    }
}

// The controller flash pauses the box's controller and resumes it itself. A resume that the
// controller refuses leaves it paused: it stays named in the record, and the next run resumes it
// before anything else.
TEST(StorageSystemInspection, AControllerThatTheFlashLeftPausedIsResumedByTheNextRun)
{
    EngineScene::Session session;
    session.loadFleet("");
    TessikFlash &engine = session.startFlash("Nalvo7300c", "3.10");
    engine.discover();
    ASSERT_NE(storageSystem().get(), nullptr);
    const Core::DeviceList controllers = devicesOfType(storageSystem(), ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    ASSERT_EQ(controllers.size(), 1u);
    const std::string uniqueId = (*controllers.begin())->GetUniqueId().c_str();
    OstrelSim::Fault fault;
    fault.match.device = "box0";
    fault.match.code = 0x99; // the resume
    fault.libraryStatus = 0x80000004;
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
    EXPECT_EQ(engine.inspectStorageSystem(storageSystem()), STATUS_FLASH_FAILED);
    ASSERT_TRUE(OstrelSim::controllerState("box0")->backgroundActivityPaused);
    OstrelSim::clearFaults();

    session.startFlash("Qev26", "2.14").discover();
    EXPECT_FALSE(OstrelSim::controllerState("box0")->backgroundActivityPaused);
    EXPECT_TRUE(session.logged("Resumed background activity and hot-plug events on the controller (" + uniqueId +
                               "), which an earlier run named in the record of paused controllers and "
                               "ended before resuming."))
        << testing::PrintToString(session.logLines());
}

// The controller flash pauses the box's controller: from the pause to its resume a stop (the host's
// SIGINT, SIGTERM or SIGQUIT) waits for the flash, also at its request; before the pause, also while
// the record of paused controllers is written, nothing is paused and a stop ends the run at once, as
// after the flash.
TEST(StorageSystemInspection, AStopWaitsForTheControllerFlashOnlyFromThePauseToTheResume)
{
    const std::map<std::uint8_t, std::string> requests = {
        {0x98, "the pause"}, {0xF7, "the flash request"}, {0x99, "the resume"}};
    EngineScene::Session session;
    session.loadFleet("");
    TessikFlash &engine = session.startFlash("Nalvo7300c", "3.10");
    engine.discover();
    ASSERT_NE(storageSystem().get(), nullptr);

    // What a stop that came at the moment does, as the host's signal handler asks it.
    std::vector<std::string> stops;
    const auto stopAt = [&stops](const std::string &moment) {
        const bool waits = kernel::control::noteStopRequest();
        kernel::control::forgetStopRequest();
        stops.push_back(moment + (waits ? ": waits" : ": ends the run"));
    };
    {
        const EngineTest::FlushWatch record([&](const std::string &fileName) {
            if (fileName.starts_with("PausedControllers.txt.saving-"))
                stopAt("the record's write");
        });
        OstrelSim::setRequestTap([&](const OstrelSim::LogEntry &entry) {
            const auto request = requests.find(entry.opcode);
            if (entry.device == "box0" && entry.function == OstrelSim::Function::ControlObject &&
                entry.code == OSTREL_CONTROL_BMIC && request != requests.end())
                stopAt(request->second);
        });
        EXPECT_EQ(engine.inspectStorageSystem(storageSystem()), STATUS_FLASH_FAILED);
        OstrelSim::setRequestTap({});
    }
    stopAt("after the flash");

    EXPECT_EQ(stops, (std::vector<std::string>{"the record's write: ends the run", "the pause: waits",
                                               "the flash request: waits", "the resume: waits",
                                               "after the flash: ends the run"}));
    EXPECT_FALSE(OstrelSim::controllerState("box0")->backgroundActivityPaused);
}

// A box without a name is announced by the default name; one without an array controller below it
// has nothing more to inspect and does not end the walk.
TEST(StorageSystemInspection, ABoxWithoutNameOrControllerIsAnnouncedAndLeftAlone)
{
    EngineScene::Session session;
    session.loadFleet("");
    TessikFlash &engine = session.startFlash("Nalvo7300c", "3.10");
    engine.discover();
    const Core::DeviceList units = devicesOfType(storageSystem(), ATTR_VALUE_TYPE_SEP);
    ASSERT_EQ(units.size(), 1u);
    OstrelSim::clearRequestLog();

    EXPECT_EQ(engine.inspectStorageSystem(*units.begin()), STATUS_NOTHING_FAILED);
    EXPECT_TRUE(session.logged("Quarn Storage:"));
    EXPECT_FALSE(session.logged("Storage System Array Controller Information"));
    EXPECT_TRUE(OstrelSim::requestLog().empty());
}

TEST(StorageSystemInspection, ARediscoveryTheBoxDoesNotOfferAnswersNine)
{
    EngineScene::Session session;
    session.discoveredFlash("");
    ASSERT_NE(storageSystem().get(), nullptr);

    EXPECT_EQ(TessikFlash::performOperation(storageSystem(), "OPERATION_DISCOVER_SEPS"), STATUS_FLASH_FAILED);
    EXPECT_TRUE(session.logged("Device refused OPERATION_DISCOVER_SEPS..."));
    EXPECT_EQ(TessikFlash::performOperation(storageSystem(), "OPERATION_DISCOVER_STORAGE_ENCLOSURES"),
              STATUS_NOTHING_FAILED);
}

} // namespace
