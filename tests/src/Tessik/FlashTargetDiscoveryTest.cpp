/*
 * Runs the engine's discovery against simulated fleets and checks which flash targets it records,
 * with their action, lowest version and ports, and what it logs. Most cases take the same path: a
 * Session loads a fleet, starts the engine with its options, and discovered() runs the search and
 * copies the targets out. The fleet has to be loaded before discovery, which reads the machine as
 * it stands then. Other cases count the flash operation on the controller, to show that a repeated
 * or concurrent bring-up does not attach it again.
 */
#include "EngineScene.h"

#include "src/Tessik/EngineBringUp.h"
#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"

#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "schema/Vocabulary.h"
#include "foundation/DebugLog.h"
#include "tests/support/source/SourceFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using EngineScene::Spot;

// The targets land in a vector of the caller's own, so the result of one run can still be compared
// after a reset and a second run.
std::vector<FlashTarget> discovered(TessikFlash &engine)
{
    engine.discover();
    std::vector<FlashTarget> targets;
    engine.getTargets(targets);
    return targets;
}

// A second attachment would list the flash operation twice on the controller.
int flashOperationsOffered(const Core::DevicePtr &controller)
{
    // Counted rather than asked with HasOperation, whose yes or no could not tell two attachments
    // from one.
    int offered = 0;
    for (auto it = controller->BeginOperations(); it != controller->EndOperations(); ++it)
        offered += (*it)->GetName() == "OPERATION_WRITE_FLASH_SEP_FIRMWARE" ? 1 : 0;
    return offered;
}

TEST(FlashTargetDiscovery, ClassifiesTheCablingOfAControllersProcessors)
{
    std::vector<Spot> threeInOnePair = EngineScene::dualDomainSpots();
    threeInOnePair.push_back({"1E", "1", "1E"});
    // The cabling stays that of the dual domain layout and just the active port moves, so the
    // different answer comes from the active counts alone.
    std::vector<Spot> allOnOnePort = EngineScene::dualDomainSpots();
    for (Spot &spot : allOnOnePort)
        spot.activePort = "1E";
    // Equal active counts, but three processors in one pair: neither test holds.
    const std::vector<Spot> unsupported = {{"1E", "1", "1E"}, {"1E", "1", "1E"}, {"1E", "1", "1E"},
                                           {"2E", "1", "2E"}, {"2E", "1", "2E"}, {"2E", "1", "2E"}};
    struct Case {
        const char *name;
        std::vector<Spot> spots;
        const char *line;
        std::size_t targets;
        bool dualDomain;
        // The ports on which processors are active, without repeats: with every spot moved to 1E,
        // the second port drops out of the set although processors are still cabled to it.
        std::set<std::string> ports;
    };
    const Case cases[] = {
        {"two in each pair, half active on each port",
         EngineScene::dualDomainSpots(),
         "Found Dual Domain Configuration.",
         1,
         true,
         {"1E", "2E"}},
        {"three in one pair", threeInOnePair, "Found Single Domain Configuration.", 1, false, {"1E", "2E"}},
        {"all active on 1E", allOnOnePort, "Found Single Domain Configuration.", 1, false, {"1E"}},
        {"three in a pair on both ports", unsupported, " The cabling configuration is not supported.", 0, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        session.loadFleet(EngineScene::cabledFleet(c.spots));
        const std::vector<FlashTarget> targets = discovered(session.startFlash());
        EXPECT_TRUE(session.logged(c.line));
        ASSERT_EQ(targets.size(), c.targets);
        // There is no first target to look at when none is expected. In the other cases the
        // assertion above has already ended the test if the count is wrong, so targets[0] exists
        // below.
        if (c.targets == 0)
            continue;
        EXPECT_EQ(targets[0].dualDomain, c.dualDomain);
        // A dual domain target stands for the whole layout and has an empty name. A single domain
        // target carries the product id with its trailing spaces, so a comparison with the bare id
        // would fail.
        EXPECT_EQ(targets[0].name, c.dualDomain ? "" : "Qev26           ");
        EXPECT_EQ(targets[0].ports, c.ports);
        EXPECT_EQ(targets[0].getAction(), FlashTarget::UPGRADE);
    }
}

TEST(FlashTargetDiscovery, RecordsOneTargetPerProductBehindASingleDomainController)
{
    EngineScene::Session session;
    session.loadFleet(EngineScene::controllerFleet(
        R"({"number": 1, "productId": "Qev26", "firmwareRevision": "2.14"},
           {"number": 2, "productId": "Qev22", "firmwareRevision": "2.10"},
           {"number": 3, "productId": "Qev26", "firmwareRevision": "2.20"})"));
    // The one target text "Qev2" picks both products, as both ids begin with it.
    const std::vector<FlashTarget> targets = discovered(session.startFlash("Qev2"));
    ASSERT_EQ(targets.size(), 2u);
    // The Qev22 target comes first although processor 1 is a Qev26: the targets do not follow the
    // processors' numbers.
    EXPECT_EQ(targets[0].name, "Qev22           ");
    EXPECT_EQ(targets[0].getAction(), FlashTarget::UPGRADE);
    EXPECT_EQ(targets[0].getVersion(), "2.10");
    EXPECT_EQ(targets[1].name, "Qev26           ");
    // The two Qev26 processors run 2.14 and 2.20 and the image is 2.14. Neither is older and one
    // is newer, so flashing the product counts as a downgrade, while the version shown is the
    // lower one, 2.14.
    EXPECT_EQ(targets[1].getAction(), FlashTarget::DOWNGRADE);
    EXPECT_EQ(targets[1].getVersion(), "2.14");
    for (const FlashTarget &target : targets)
        EXPECT_EQ(target.device->GetAttribute(ATTR_NAME_TYPE), ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
}

// Versions are compared as versions: "0214" is 2.14, and "2.10" is lower than "2.20".
TEST(FlashTargetDiscovery, DecidesEachTargetsActionAndLowestVersionByVersion)
{
    struct Case {
        const char *name;
        std::vector<std::string> revisions;
        int action;
        const char *lowest;
    };
    // One older processor decides for its whole product: 2.20 with 2.10 is an upgrade to 2.14,
    // even though the other processor would go back. Without an older one, a newer one makes it a
    // downgrade, and equal versions make it a rewrite. The lowest version keeps the text the
    // device gave, hence "0214". "150" counts as 15.0, above 2.20; read as 1.50 it would be the
    // lowest and turn the case into an upgrade.
    const Case cases[] = {
        {"all run the image's version", {"2.14", "2.14"}, FlashTarget::REWRITE, "2.14"},
        {"equal as versions, not as texts", {"0214", "2.14"}, FlashTarget::REWRITE, "0214"},
        {"one needs the update", {"2.20", "2.10"}, FlashTarget::UPGRADE, "2.10"},
        {"all newer", {"2.20", "2.30"}, FlashTarget::DOWNGRADE, "2.20"},
        {"a three-digit text reads as tens", {"150", "2.20"}, FlashTarget::DOWNGRADE, "2.20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScene::Session session;
        std::string seps;
        // Builds the processors' JSON objects, numbered from 1, with a comma before each but the
        // first, as they go into a list.
        for (std::size_t i = 0; i < c.revisions.size(); ++i)
            seps += std::string(i == 0 ? "" : ",") + R"({"number": )" + std::to_string(i + 1) +
                    R"(, "productId": "Qev26", "firmwareRevision": ")" + c.revisions[i] + R"("})";
        session.loadFleet(EngineScene::controllerFleet(seps));
        const std::vector<FlashTarget> targets = discovered(session.startFlash());
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0].getAction(), c.action);
        EXPECT_EQ(targets[0].getVersion(), c.lowest);
    }
}

TEST(FlashTargetDiscovery, RunsAgainAfterWrapUpWithTheSameTargetsAndOneAttachment)
{
    EngineScene::Session session;
    session.loadFleet(EngineScene::dualDomainFleet());
    TessikFlash &engine = session.startFlash();
    const std::vector<FlashTarget> first = discovered(engine);
    // Read before the second run, which starts the log anew and would replace this text.
    const std::string firstLog = EngineTest::readFile("kivalog.txt");
    engine.reset();
    engine.setRomFile("C:\\rom.srec");
    const std::vector<FlashTarget> second = discovered(engine);

    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Compares addresses: the second run has to find the same device object, not an equal one
    // built again.
    EXPECT_EQ(second[0].device.get(), first[0].device.get());
    EXPECT_EQ(second[0].ports, first[0].ports);
    EXPECT_EQ(flashOperationsOffered(first[0].device), 1);
    // The debug log starts again, with one line per message (one stream).
    Common::DebugLog::write("one line");
    const std::string again = EngineTest::readFile("kivalog.txt");
    EXPECT_FALSE(firstLog.empty());
    // The first and the last place of the text are the same when it was written once; a second
    // stream on the log would repeat it further on.
    EXPECT_EQ(again.find("one line"), again.rfind("one line"));
    // The 200 characters leave room for the line just written. A log that still held the first run
    // would exceed them by that run's text.
    EXPECT_LT(again.size(), firstLog.size() + 200);
}

TEST(FlashTargetDiscovery, TwoThreadsBringingTheEngineUpAttachItsOperationsOnce)
{
    EngineScene::Session session;
    session.loadFleet("");
    std::thread other(bringUpEngineLibrary);
    bringUpEngineLibrary();
    // Both bring-ups have to be finished before the engine starts, so that the count below covers
    // what either of them attached.
    other.join();
    const std::vector<FlashTarget> targets = discovered(session.startFlash());
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(flashOperationsOffered(targets[0].device), 1);
}

// The engine's bring-up registers the presentation operations without offering them: a host that
// attaches one by name finds it on the engine's devices after the next reenumeration.
TEST(FlashTargetDiscovery, BringsUpThePresentationOperationsForAHostToAttach)
{
    EngineScene::Session session;
    session.loadFleet("");
    TessikFlash &engine = session.startFlash();
    const std::vector<FlashTarget> targets = discovered(engine);
    ASSERT_EQ(targets.size(), 1u);
    const Core::DevicePtr controller = targets[0].device;
    // Checked before the attachment, so that the yes at the end can be put down to it.
    EXPECT_FALSE(controller->HasOperation(OPERATION_READ_ARRAY_CONTROLLER_PRESENTATION));

    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_READ_ARRAY_CONTROLLER_PRESENTATION);
    controller->Reenumerate(Core::Device::ReenumeratePredicate());
    EXPECT_TRUE(controller->HasOperation(OPERATION_READ_ARRAY_CONTROLLER_PRESENTATION));
}

TEST(FlashTargetDiscovery, RecordsNothingWhenTheImageCannotBeRead)
{
    EngineScene::Session session;
    session.loadFleet(EngineScene::dualDomainFleet());
    TessikFlash &engine = session.start({"/i", "C:\\missing.srec", "/t", "Qev26", "/v", "2.14"});
    EXPECT_TRUE(discovered(engine).empty());
    EXPECT_EQ(engine.getStatus(), STATUS_NOT_USABLE);
    // Discovery gives up on the image before it sends the simulated devices any request.
    EXPECT_TRUE(OstrelSim::requestLog().empty());
}

} // namespace

namespace {

// The options of the README's update of the default fleet with the shipped sample image.
TEST(FlashTargetDiscovery, FindsAnUpgradeInTheDefaultFleetForTheSampleImage)
{
    EngineScene::Session session;
    session.loadFleet("");
    const std::string image = testsupport::sourceFolder() + "/platform/ostrel/images/sample-sep-2.14.srec";
    TessikFlash &engine = session.start({"/i", image, "/t", "Qev26", "/v", "2.14"});
    const std::vector<FlashTarget> targets = discovered(engine);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].getAction(), FlashTarget::UPGRADE);
    EXPECT_EQ(targets[0].getVersion(), "2.10");
}

// Below 1.49 an update to a later image waits for a new backplane.
TEST(FlashTargetDiscovery, WithholdsTheFlashFromProcessorsThatNeedANewBackplane)
{
    EngineScene::Session session;
    session.loadFleet(
        EngineScene::controllerFleet(R"({"number": 1, "productId": "Qev26", "firmwareRevision": "1.20"})"));
    // By version alone, 1.20 against 2.14 would be an upgrade; the backplane rule takes the target
    // out of the list altogether.
    const std::vector<FlashTarget> targets = discovered(session.startFlash());
    EXPECT_TRUE(targets.empty());
    EXPECT_TRUE(session.logged("This enclosure requires a backplane replacement before updating the firmware"));
    EXPECT_TRUE(session.logged("to version 2.14.  To order a replacement backplane, contact Quarn support and"));
}

} // namespace
