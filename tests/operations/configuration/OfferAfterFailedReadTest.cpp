// What a client is offered after a read failed: every offer that a failed read of the discovery
// made other than the whole tree's names the read and the device, and a filter that finds nothing
// to offer names the read rather than a lack; an offer whose own read the controller refuses holds
// nothing that read decides, names it, and so does its filter and its write.
#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/ControllerDefaultStandIns.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/ModuleStateReset.h"
#include "tests/support/WriteFaultSweep.h"

#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteConfigureUnusedSpace.h"
#include "operations/configuration/WriteCreateArray.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteExpandArray.h"
#include "operations/configuration/WriteExtendLogicalDrive.h"
#include "operations/configuration/WriteHealArray.h"
#include "operations/configuration/WriteJoinArray.h"
#include "operations/configuration/WriteManageArrayAccelerator.h"
#include "operations/configuration/WriteManageSpareDrive.h"
#include "operations/configuration/WriteMigrateLogicalDrive.h"
#include "operations/configuration/WriteMoveArray.h"
#include "operations/configuration/WriteMoveLogicalDrive.h"
#include "operations/configuration/WriteRenumberLogicalDrive.h"
#include "operations/configuration/WriteReplaceArray.h"
#include "operations/configuration/WriteSetSpareMode.h"
#include "operations/configuration/WriteShrinkArray.h"
#include "operations/configuration/WriteSplitArray.h"

#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "operations/common/Vocabulary.h"
#include "foundation/RecordingClock.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/SpareVocabulary.h"
#include "operations/configuration/SplitJoinVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using ConfigurationScene::text;

constexpr uint8_t kIdentifyController = 0x11;

struct Offered {
    const char *type;
    std::function<Core::DeviceOperation *()> make;
};

// Every configuration write that offers a choice, on the type of device it is offered on.
const Offered kOffers[] = {
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, [] { return new Operations::WriteCreateArray(); }},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, [] { return new Operations::WriteConfigureUnassignedPhysicalDrive(); }},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, [] { return new Operations::WriteAutoConfigureStorage(); }},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, [] { return new Operations::WriteManageArrayAccelerator(); }},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, [] { return new Operations::WriteSetSpareMode(); }},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, [] { return new Operations::WriteCreateArray(); }},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, [] { return new Operations::WriteConfigureUnassignedPhysicalDrive(); }},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, [] { return new Operations::WriteAutoConfigureStorage(); }},
    {ATTR_VALUE_TYPE_ARRAY, [] { return new Operations::WriteCreateLogicalDrive(); }},
    {ATTR_VALUE_TYPE_ARRAY, [] { return new Operations::WriteConfigureUnusedSpace(); }},
    {ATTR_VALUE_TYPE_ARRAY, [] { return new Operations::WriteExpandArray(); }},
    {ATTR_VALUE_TYPE_ARRAY, [] { return new Operations::WriteShrinkArray(); }},
    {ATTR_VALUE_TYPE_ARRAY, [] { return new Operations::WriteMoveArray(); }},
    {ATTR_VALUE_TYPE_ARRAY, [] { return new Operations::WriteReplaceArray(); }},
    {ATTR_VALUE_TYPE_ARRAY, [] { return new Operations::WriteHealArray(); }},
    {ATTR_VALUE_TYPE_ARRAY, [] { return new Operations::WriteManageSpareDrive(); }},
    {ATTR_VALUE_TYPE_ARRAY, [] { return new Operations::WriteSplitArray(); }},
    {ATTR_VALUE_TYPE_ARRAY, [] { return new Operations::WriteJoinArray(); }},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, [] { return new Operations::WriteExtendLogicalDrive(); }},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, [] { return new Operations::WriteMigrateLogicalDrive(); }},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, [] { return new Operations::WriteMoveLogicalDrive(); }},
    {ATTR_VALUE_TYPE_LOGICAL_DRIVE, [] { return new Operations::WriteRenumberLogicalDrive(); }},
};

// The reasons a filter gives for finding nothing to offer: a read that failed may be all it found.
const std::set<std::string> kLacks = {
    ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_CREATION_NOT_AVAILABLE,
    ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_TRANSFORMATION_NOT_AVAILABLE,
    ATTR_VALUE_UNAVAILABLE_REASON_UNASSIGNED_DRIVES_FOR_CREATION_NOT_AVAILABLE,
    ATTR_VALUE_UNAVAILABLE_REASON_DRIVES_FOR_TRANSFORMATION_NOT_AVAILABLE,
    ATTR_VALUE_UNAVAILABLE_REASON_MAX_LOGICAL_DRIVE_COUNT_REACHED,
    ATTR_VALUE_UNAVAILABLE_REASON_MAX_ARRAY_COUNT_REACHED,
    ATTR_VALUE_UNAVAILABLE_REASON_VALID_TARGET_ARRAY_NOT_AVAILABLE,
    ATTR_VALUE_UNAVAILABLE_REASON_VALID_REPLACEMENT_ARRAY_NOT_AVAILABLE,
    ATTR_VALUE_UNAVAILABLE_REASON_ASSIGNABLE_SPARES_NOT_AVAILABLE,
    ATTR_VALUE_UNAVAILABLE_REASON_MATCHING_ARRAY_NOT_FOUND,
    ATTR_VALUE_UNAVAILABLE_REASON_NOT_ENOUGH_DRIVES_FOR_PARITY_GROUPS,
    ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_REACHED_MAXIMUM_PHYSICAL_DRIVES,
};

struct Judged {
    std::string offer;
    std::string refusedRead;
    std::string refusedDevice;
    std::string filter;
};

// What the offer holds, with the reason it gives for holding nothing; which value is the default
// is left aside (a current state read afresh by the write itself may be all that differs).
std::string offerText(const Core::CapabilityPtr &offer)
{
    std::string joined = text(*offer, ATTR_NAME_UNAVAILABLE_REASON);
    for (const std::string &line : describeCapability(offer))
        joined += "\n" + line;
    std::erase(joined, '*');
    return joined;
}

std::string filterText(const Core::FilterReturn &answer)
{
    return answer.IsAvailable() ? "available" : text(answer, ATTR_NAME_UNAVAILABLE_REASON);
}

// Every offer of kOffers on every device of its type, and its filter's answer, by device and write.
std::map<std::string, Judged> judgeEveryOffer()
{
    std::map<std::string, Judged> judged;
    for (const Offered &offered : kOffers) {
        for (const Core::DevicePtr &device : devicesOfType(offered.type)) {
            const std::unique_ptr<Core::DeviceOperation> operation(offered.make());
            const Core::CapabilityPtr offer = operation->GetCapability(device);
            const Core::FilterReturn answer = operation->GetFilter()->Apply(device);
            judged[attribute(device, ATTR_NAME_UNIQUE_ID) + " " + operation->GetName().c_str()] = {
                offerText(offer), text(*offer, ATTR_NAME_REFUSED_READ), text(*offer, ATTR_NAME_REFUSED_DEVICE),
                filterText(answer) + " " + text(answer, ATTR_NAME_REFUSED_READ)};
        }
    }
    return judged;
}

// An offer other than the whole tree's names the read that made it so and its device; a filter
// that now finds nothing to offer names the read, not the lack.
void expectShortOffersNamed(const std::map<std::string, Judged> &whole, const std::map<std::string, Judged> &after)
{
    for (const auto &[key, judged] : after) {
        const auto found = whole.find(key);
        if (found == whole.end())
            continue;
        if (judged.offer != found->second.offer) {
            EXPECT_NE(judged.refusedRead, "(absent)") << key << " offers\n"
                                                      << judged.offer << "\nnot\n"
                                                      << found->second.offer << "\nand says nothing";
            EXPECT_NE(judged.refusedDevice, "(absent)") << key << " names no device";
        }
        const std::string reason = judged.filter.substr(0, judged.filter.find(' '));
        if (judged.filter != found->second.filter)
            EXPECT_FALSE(kLacks.contains(reason))
                << key << " is refused for " << judged.filter << ", not " << found->second.filter;
    }
}

// The tree as the offers are worked out from it: every public attribute, and the marks of the
// reads that failed.
std::string treeSeen(const Core::DevicePtr &device)
{
    std::string seen = privateText(device, ATTR_NAME_UNREAD_VALUE);
    for (auto it = device->BeginAttributes(); it != device->EndAttributes(); ++it)
        seen += std::string(it->first.c_str()) + "=" + it->second.toString().c_str() + ";";
    for (auto child = device->BeginChildren(); child != device->EndChildren(); ++child)
        seen += "{" + treeSeen(*child) + "}";
    return seen;
}

// Each control request of the scene's discovery refused in turn, in one of the three ways by turns;
// a fault that leaves the same tree as an earlier one (most leave the whole tree) is judged once.
void sweepDiscoveryOffers(const char *name, const std::function<void()> &scene)
{
    const std::vector<sweep::RequestKey> requests =
        sweep::controlRequests(sweep::sceneCalls({name, scene, [] { return Core::OperationReturn(); }}));
    scene();
    const std::map<std::string, Judged> whole = judgeEveryOffer();
    ASSERT_FALSE(whole.empty());
    std::set<std::string> judged{treeSeen(Core::DeviceFactory().GetRoot())};
    for (std::size_t index = 0; index < requests.size(); ++index) {
        const sweep::FaultKind kind = sweep::kindByTurns(index);
        SCOPED_TRACE(std::string(name) + ", " + sweep::kindName(kind) + " at request " + std::to_string(index) +
                     " (opcode " + std::to_string(std::get<2>(requests[index])) + " to '" +
                     std::get<0>(requests[index]) + "')");
        const sweep::RequestKey request = requests[index];
        const uint32_t occurrence = sweep::occurrenceOf(requests, index);
        afterNextLoad([request, occurrence, kind] { sweep::injectAt(request, occurrence, kind); });
        scene();
        OstrelSim::clearFaults();
        if (judged.insert(treeSeen(Core::DeviceFactory().GetRoot())).second)
            expectShortOffersNamed(whole, judgeEveryOffer());
    }
}

// ctl0 with logical drive 0 on drives 0 and 1 and drives 2 to 11 unassigned, read once.
void twelveDrives()
{
    WholeLibraryScene::discoverOnce(
        simctl001With(R"(, "logicalDrives": [)" + LogicalDriveFleet::logicalDrive(0, "[0, 1]", 2, 0) +
                      R"(], "physicalDrives": [)" + LogicalDriveFleet::physicalDrives(12) + "]"));
}

// The scenes are cases of their own, so that the program's processes run them side by side.
TEST(OfferAfterFailedRead, AnOfferOfTwelveDrivesThatAFailedReadOfTheDiscoveryChangedNamesTheRead)
{
    Common::RecordingClock clock;
    sweepDiscoveryOffers("twelve drives read once", twelveDrives);
}

TEST(OfferAfterFailedRead, AnOfferOfABoxOfTwoControllersThatAFailedReadChangedNamesTheRead)
{
    Common::RecordingClock clock;
    sweepDiscoveryOffers("a box of two controllers read once",
                         [] { WholeLibraryScene::discoverOnce(WholeLibraryScene::pairedBoxFleet()); });
}

Core::DevicePtr arrayOfLogicalDrive0()
{
    const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
    return arrays.empty() ? Core::DevicePtr() : *arrays.begin();
}

// Every identify of ctl0 from now on refused, in the kind.
void refuseIdentifies(sweep::FaultKind kind)
{
    OstrelSim::Fault fault = sweep::faultOf({"ctl0", OSTREL_CONTROL_BMIC, kIdentifyController}, kind);
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
}

// ctl0 with logical drive 0 on drives 0 and 1 and drives 2 to 11 unassigned, with the writes that
// fill arrays offered on it, and a transformation cache as its cache read would show it.
void twelveDrivesToFill()
{
    ModuleStateReset::restore();
    ArrayCreationScene::discover(ArrayCreationScene::fleetWith(ArrayCreationScene::equalDrives(12),
                                                               LogicalDriveFleet::logicalDrive(0, "[0, 1]", 2, 0)));
    ConfigurationScene::set(firstController(), ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "65536");
    ConfigurationScene::set(firstController(), ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK);
}

// Whether the offer has values of the argument.
bool offersValues(const Core::CapabilityPtr &offer, const char *argument)
{
    const std::vector<std::string> lines = describeCapability(offer);
    return std::any_of(lines.begin(), lines.end(), [argument](const std::string &line) {
        return line.rfind(std::string(argument) + ": ", 0) == 0;
    });
}

using OfferAfterOwnRefusedRead = ArrayCreationScene::Test;

// The offers that read the controller's identify while they are worked out, with the controller
// refusing it: each offers nothing that the identify decides and names it and the controller, and
// the write asked for what the whole offer holds sends nothing and names it. The filter does not
// take the room it could not learn for none: a create stays offered (automatic configuration and
// configure unused space fill only the arrays that offer one, and a passing refusal would have
// them pass over the array), the others name the read.
TEST_F(OfferAfterOwnRefusedRead, TheOfferItsFilterAndItsWriteNameTheRead)
{
    struct Case {
        const char *name;
        std::function<Core::DevicePtr()> device;
        std::function<Core::DeviceOperation *()> make;
        // The argument whose values the identify decides.
        const char *decided;
        std::vector<std::pair<const char *, std::string>> arguments;
        bool staysOffered = false;
    };
    const Case cases[] = {
        {"create on the array of logical drive 0",
         arrayOfLogicalDrive0,
         [] { return new Operations::WriteCreateLogicalDrive(); },
         ATTR_NAME_RAID,
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}, {ATTR_NAME_STRIPE_SIZE, "16"}, {ATTR_NAME_USEABLE_BLOCKS, "100000"}},
         true},
        {"configure the unused space of that array",
         arrayOfLogicalDrive0,
         [] { return new Operations::WriteConfigureUnusedSpace(); },
         ATTR_NAME_RAID,
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}},
         true},
        {"extend logical drive 0",
         [] { return LogicalDriveFleet::logicalDriveDevice(0); },
         [] { return new Operations::WriteExtendLogicalDrive(); },
         ATTR_NAME_USEABLE_BLOCKS,
         {{ATTR_NAME_USEABLE_BLOCKS, "100000"}}},
        {"migrate logical drive 0",
         [] { return LogicalDriveFleet::logicalDriveDevice(0); },
         [] { return new Operations::WriteMigrateLogicalDrive(); },
         ATTR_NAME_RAID,
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0}, {ATTR_NAME_STRIPE_SIZE, "16"}}},
    };
    const sweep::FaultKind kinds[] = {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition,
                                      sweep::FaultKind::CommandStatus};
    for (const Case &c : cases) {
        twelveDrivesToFill();
        const std::unique_ptr<Core::DeviceOperation> whole(c.make());
        ASSERT_TRUE(offersValues(whole->GetCapability(c.device()), c.decided))
            << c.name << ": the whole tree offers nothing";
        ASSERT_EQ(ConfigurationScene::reasonOf(whole->GetFilter()->Apply(c.device())), "available") << c.name;
        for (sweep::FaultKind kind : kinds) {
            SCOPED_TRACE(std::string(c.name) + ", " + sweep::kindName(kind));
            twelveDrivesToFill();
            refuseIdentifies(kind);
            ControllerDefaultStandIns::performed().clear();
            const std::unique_ptr<Core::DeviceOperation> operation(c.make());

            const Core::CapabilityPtr offer = operation->GetCapability(c.device());
            const Core::FilterReturn answer = operation->GetFilter()->Apply(c.device());
            const Core::OperationReturn result = ConfigurationScene::perform(c.device(), c.make(), c.arguments);
            OstrelSim::clearFaults();

            EXPECT_FALSE(offersValues(offer, c.decided));
            EXPECT_EQ(text(*offer, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x11", 0), 0u)
                << text(*offer, ATTR_NAME_REFUSED_READ);
            EXPECT_EQ(text(*offer, ATTR_NAME_REFUSED_DEVICE), attribute(firstController(), ATTR_NAME_UNIQUE_ID));
            if (c.staysOffered) {
                EXPECT_EQ(ConfigurationScene::reasonOf(answer), "available");
            } else {
                EXPECT_EQ(ConfigurationScene::reasonOf(answer), ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
                EXPECT_EQ(text(answer, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x11", 0), 0u)
                    << text(answer, ATTR_NAME_REFUSED_READ);
            }
            EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
            EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x11", 0), 0u)
                << text(result, ATTR_NAME_REFUSED_READ);
            EXPECT_EQ(ControllerConfiguration::writesSent(), std::vector<std::string>{});
        }
    }
}

} // namespace
