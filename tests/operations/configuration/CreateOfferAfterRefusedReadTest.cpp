// The description of a create that a client builds itself while the controller refuses the reads
// it is built from: it offers nothing those reads would have decided, and names the read and the
// device that refused it, as a refused write names them.
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/ControllerDefaultStandIns.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"

#include "operations/configuration/WriteCreateLogicalDrive.h"

#include "core/Vocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using ConfigurationScene::perform;
using ConfigurationScene::text;

constexpr uint8_t kIdentifyController = 0x11;

// ctl0 with largest stripes of 128 blocks and logical drive 0, RAID 1, at the start of two drives
// of 1,500,000,003 blocks: the largest new drive depends on the largest stripe.
std::string mirrorOfLargeDrives()
{
    return simctl001With(R"(, "raid": {"maxStripeSizes": {"raid01": 128, "raid45": 128, "raid6": 128}},
        "logicalDrives": [)" + LogicalDriveFleet::logicalDrive(0, "[0, 1]", 2, 0) +
                         R"(], "physicalDrives": [{"number": 0, "blocks": 1500000003},
        {"number": 1, "blocks": 1500000003}])");
}

Core::DevicePtr array()
{
    const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
    return arrays.empty() ? Core::DevicePtr() : *arrays.begin();
}

// Every identify of ctl0 from the one at `from` on refused, in the kind.
void refuseIdentifiesFrom(uint32_t from, sweep::FaultKind kind)
{
    OstrelSim::Fault fault = sweep::faultOf({"ctl0", OSTREL_CONTROL_BMIC, kIdentifyController}, kind);
    fault.times = OstrelSim::kAlways;
    sweep::injectAtOccurrence(fault, from);
}

// The description's RAID class as the tests compare it; empty when it offers no level.
std::string levelsOffered(const Core::CapabilityPtr &description)
{
    for (const std::string &line : describeCapability(description))
        if (line.rfind(ATTR_NAME_RAID, 0) == 0)
            return line;
    return "";
}

// Refused from the first identify on, or from the second on (the first read of the description
// answers, the largest stripe's do not), in each of the three ways: the description offers no level,
// names the read and the controller, and the create performed with the largest size the whole
// description offers sends nothing.
TEST(CreateOfferAfterRefusedRead, OffersNothingDecidedByTheRefusedReadAndNamesIt)
{
    WholeLibraryScene::discover(mirrorOfLargeDrives());
    const std::vector<std::pair<const char *, std::string>> largest =
        ConfigurationScene::largestOffered(Operations::WriteCreateLogicalDrive().GetCapability(array()), ATTR_VALUE_RAID_0);
    ASSERT_EQ(largest.size(), 4u) << "the whole description offers no RAID 0";
    const sweep::FaultKind kinds[] = {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition,
                                      sweep::FaultKind::CommandStatus};
    for (uint32_t from : {0u, 1u}) {
        for (sweep::FaultKind kind : kinds) {
            SCOPED_TRACE("refused from identify " + std::to_string(from) + ", " + sweep::kindName(kind));
            WholeLibraryScene::discover(mirrorOfLargeDrives());
            refuseIdentifiesFrom(from, kind);
            ControllerDefaultStandIns::performed().clear();

            const Core::CapabilityPtr description = Operations::WriteCreateLogicalDrive().GetCapability(array());

            EXPECT_EQ(levelsOffered(description), "");
            EXPECT_EQ(text(*description, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x11", 0), 0u)
                << text(*description, ATTR_NAME_REFUSED_READ);
            EXPECT_EQ(text(*description, ATTR_NAME_REFUSED_DEVICE), attribute(firstController(), ATTR_NAME_UNIQUE_ID));
            const Core::OperationReturn result = perform(array(), new Operations::WriteCreateLogicalDrive(), largest);
            OstrelSim::clearFaults();
            EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
            EXPECT_EQ(ControllerConfiguration::writesSent(), std::vector<std::string>{});
        }
    }
}

} // namespace
