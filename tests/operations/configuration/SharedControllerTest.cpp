// A controller that another host configures too, as a storage system reached by two hosts is: a
// logical drive that host makes between two requests of a write is never named as the write's own,
// the write reads the controller again, and asked once more it finishes the job.
#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/OtherHost.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteAutoConfigureStorage.h"

#include "core/Vocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace DiscoveryScene;
using ConfigurationScene::perform;
using ConfigurationScene::text;

// A controller of six equal drives: logical drive 0 of one cylinder on drives 0 and 1, so that its
// array has room, and drives 2 to 5 unassigned; configure unused space and create logical drive are
// the operations themselves.
class SharedController : public ArrayCreationScene::Test {
protected:
    void discoverSixDrives()
    {
        discover(ArrayCreationScene::equalDrives(6), LogicalDriveFleet::logicalDrive(0, "[0, 1]", 2, 0));
    }

    Core::OperationReturn autoConfigure()
    {
        return perform(controller_, new Operations::WriteAutoConfigureStorage(), {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
    }
};

// The other host makes logical drive 1, the number the write finds free, on drives 4 and 5: just
// before the write reads that number's configuration, or just before the write's configuration of
// it, which the controller then refuses. Either way the write names no drive as made, says that the
// number is held, and the tree then shows what the controller holds. Asked again, the write
// configures the drives left and names only the logical drives it made.
TEST_F(SharedController, ALogicalDriveAnotherHostMadeMeanwhileIsNotTheWritesAndTheTreeIsReadAgain)
{
    struct Case {
        const char *name;
        OstrelSim::Match before;
    };
    const Case cases[] = {
        {"before the number's configuration is read",
         {.device = "ctl0",
          .controlCode = OSTREL_CONTROL_BMIC,
          .code = LogicalDriveFleet::kSenseConfiguration,
          .index = 1}},
        {"before the write's configuration",
         {.device = "ctl0", .controlCode = OSTREL_CONTROL_BMIC, .code = LogicalDriveFleet::kSetConfiguration}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverSixDrives();
        OtherHost::before(c.before, [](void *controller) { OtherHost::makes(controller, 1, {4, 5}); });

        const Core::OperationReturn result = autoConfigure();

        OstrelSim::clearFaults();
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), "(absent)");
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), ATTR_VALUE_OPERATION_FAILURE_REASON_NO_DRIVES);
        EXPECT_EQ(ControllerConfiguration::logicalDriveNumbers(), (std::set<std::string>{"0", "1"}));
        EXPECT_EQ(attribute(controller_, ATTR_NAME_LOGICAL_DRIVE_COUNT), "2");
        EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "2 3");

        const Core::OperationReturn again = autoConfigure();

        EXPECT_EQ(text(again, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(again, ATTR_NAME_DRIVE_NUMBER), "2, 3, 4");
        reenumerate();
        EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "");
    }
}

} // namespace
