/*
 * Builds a simulated machine with two controllers for the transport tests and gives them ways to
 * make requests fail and to see what was sent. SetUp resets the simulator, loads the fleet from a
 * temporary file, collects the controller handles and clears the log last, so that its own calls
 * do not count as a test's. Faults are injected by control code, and the request log is read back
 * filtered by function.
 */
#include "SimulatedLibrary.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace TransportTest {
namespace {

// The order matters, as the fixture picks the controllers by index. The address 0x341 of the
// enclosure processor has to agree with kSepAddress, whose last two bytes are 0x03 and 0x41.
constexpr const char *kFleet = R"({
  "controllers": [
    {"name": "ctl0", "board": "KOLVISH",
     "targets": [{"name": "sep0", "kind": "sep", "address": "0000000000000341"}]},
    {"name": "ctl1", "board": "KOLVISH", "controllerDirections": false}
  ]
})";

void loadFleet(const std::string &json)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("transport-fleet-" + std::to_string(getpid()) + ".json");
    // The stream is a temporary that closes at the end of this statement, so the text is on file
    // before the simulator reads it.
    std::ofstream(path) << json;
    const OstrelSim::LoadResult result = OstrelSim::loadFleet(path.string());
    // Removed before the check, because a failed ASSERT returns at once and would leave the file
    // behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(result.ok) << result.message;
}

std::vector<void *> arrayControllers()
{
    void *collection = nullptr;
    EXPECT_EQ(OstrelOpenObject(nullptr, OSTREL_CLASS_ARRAY_CONTROLLERS, &collection, 0, 0), OSTREL_STATUS_SUCCESS);
    std::vector<void *> handles;
    void *child = nullptr;
    for (uint32_t index = 0;
         OstrelEnumObject(collection, OSTREL_CLASS_MEMBER, index, &child, 0, 0) != OSTREL_STATUS_NO_MORE_OBJECTS;
         ++index)
        handles.push_back(child);
    OstrelCloseObject(collection);
    return handles;
}

} // namespace

void SimulatedLibrary::SetUp()
{
    OstrelSim::reset();
    loadFleet(kFleet);
    controllers_ = arrayControllers();
    // A failed ASSERT in loadFleet leaves only that helper, so this check also stops the setup
    // when no fleet was loaded.
    ASSERT_EQ(controllers_.size(), 2u);
    OstrelSim::clearRequestLog();
}

void SimulatedLibrary::TearDown()
{
    OstrelSim::reset();
}

std::vector<OstrelSim::LogEntry> SimulatedLibrary::calls(OstrelSim::Function function)
{
    std::vector<OstrelSim::LogEntry> selected;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == function)
            selected.push_back(entry);
    }
    return selected;
}

std::vector<OstrelSim::LogEntry> SimulatedLibrary::controlRequests()
{
    return calls(OstrelSim::Function::ControlObject);
}

void SimulatedLibrary::failControl(uint32_t controlCode, uint32_t libraryStatus, uint32_t times)
{
    OstrelSim::Fault fault;
    fault.match.controlCode = controlCode;
    fault.libraryStatus = libraryStatus;
    fault.times = times;
    OstrelSim::injectFault(fault);
}

// Unlike failControl, this sets no library status: the failure is reported by SCSI status 2, a
// check condition, together with the given sense.
void SimulatedLibrary::checkCondition(uint32_t controlCode, OstrelSim::Sense sense, uint32_t times)
{
    OstrelSim::Fault fault;
    fault.match.controlCode = controlCode;
    fault.scsiStatus = 2;
    fault.sense = sense;
    fault.times = times;
    OstrelSim::injectFault(fault);
}

} // namespace TransportTest
