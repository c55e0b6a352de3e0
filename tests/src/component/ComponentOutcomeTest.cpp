#include "ComponentHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The outcome that the host reads after an install, in a new discovery after WrapUp, is true of
// every processor that the install flashed, whatever that processor answers after its reset.

namespace {

using componenttest::ComponentHost;

constexpr std::int32_t installedSame = 1;
constexpr std::int32_t installedOlder = 2;
constexpr std::chrono::milliseconds resetWait(135000);
constexpr char flashedWwid[] = "5001438011A1B200";

// A processor that starts detached under the WWID of a processor that the update flashes.
std::string twin(const std::string &number, const std::string &product, const std::string &revision,
                 const std::string &place)
{
    return R"({"name": "twin", "attached": false, "number": )" + number + R"(, "productId": ")" + product +
           R"(", "firmwareRevision": ")" + revision + R"(", "wwid": ")" + flashedWwid + "\"" + place + "}";
}

// Single domain: ctl0 with one Qev26 processor in each of two enclosures; the twin stands in the
// second enclosure.
std::string singleDomainFleet(const std::string &twinProcessor)
{
    return R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
        "slot": 1, "serialNumber": "SIMCTL000", "firmwareRevision": "2.50", "enclosures": [
        {"boxIndex": 0, "box": 1, "port": "1I", "bays": 8, "productId": "Qev26", "seps": [
            {"number": 256, "productId": "Qev26", "firmwareRevision": "2.10", "wwid": ")" +
           std::string(flashedWwid) + R"("}]},
        {"boxIndex": 1, "box": 2, "port": "1E", "bays": 12, "productId": "Qev26", "seps": [
            {"number": 257, "productId": "Qev26", "firmwareRevision": "2.10", "wwid": "5001438011A1B300"}, )" +
           twinProcessor + "]}]}]}";
}

// Dual domain: two processors in each of two boxes on each of two ports, as the cabling puts them
// (ctl0/sep0 to ctl0/sep7); the first one carries the flashed WWID and the twin, if any, stands
// beside it.
std::string dualDomainFleet(const std::string &twinProcessor = "")
{
    std::string seps;
    int number = 1;
    for (const char *port : {"1E", "2E"}) {
        for (const char *box : {"1", "2"}) {
            for (int twice = 0; twice < 2; ++twice, ++number) {
                const std::string wwid = number == 1 ? flashedWwid : "50014380DD0000" + std::to_string(10 + number);
                seps += std::string(seps.empty() ? "" : ",") + R"({"number": )" + std::to_string(number) +
                        R"(, "productId": "Qev26", "firmwareRevision": "2.10", "wwid": ")" + wwid + R"(", "port": ")" +
                        port + R"(", "box": )" + box + R"(, "paths": [{"port": "1E", "box": )" + box +
                        R"(}, {"port": "2E", "box": )" + box + R"(}], "activePath": )" +
                        (std::string(port) == "1E" ? "0" : "1") + "}";
            }
        }
    }
    return R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
        "slot": 1, "serialNumber": "SIMCTL001", "firmwareRevision": "2.50", "multiPath": true, "seps": [)" +
           seps + (twinProcessor.empty() ? "" : ", " + twinProcessor) + "]}]}";
}

constexpr char dualDomainPlace[] =
    R"(, "port": "1E", "box": 1, "paths": [{"port": "1E", "box": 1}, {"port": "2E", "box": 1}], "activePath": 0)";
// The same box, reached through the other port.
constexpr char otherPortPlace[] =
    R"(, "port": "2E", "box": 1, "paths": [{"port": "1E", "box": 1}, {"port": "2E", "box": 1}], "activePath": 1)";

// What the host reads of an update: the install's answer and message, then, after WrapUp, the
// status and the installed version.
struct Outcome {
    int install;
    std::string message;
    ComponentHost::Status after;
    std::string installed;
};

// The processor that the update flashes is taken away while the update waits after the reset, and
// the twin comes in its place.
Outcome updateWithTheTwinComingBack(ComponentHost &host, const std::string &flashed)
{
    bool swapped = false;
    host.onSleep([&](std::chrono::milliseconds wait) {
        if (wait != resetWait || swapped)
            return;
        swapped = OstrelSim::setAttached(flashed, false) && OstrelSim::setAttached("twin", true);
    });
    EXPECT_EQ(host.installStatus().status, installedOlder);
    std::array<char16_t, 512> message{};
    Outcome outcome;
    outcome.install = host.install(0, nullptr, message.data(), message.size(), u"en");
    outcome.message = componenttest::narrow(message.data());
    EXPECT_TRUE(swapped);
    host.onSleep({});
    EXPECT_EQ(host.wrapUp(), 1);
    outcome.after = host.installStatus();
    outcome.installed = host.textProperty(COMPONENT_PROPERTY_INSTALLED_VERSION);
    return outcome;
}

} // namespace

// A processor found again under its WWID is the processor that was flashed: as another product or at
// another revision it fails the update by name, saying what it answers and what was offered; at
// another number, in the other enclosure or behind the other port, running the offered version, it
// is updated.
TEST(ComponentOutcome, AProcessorIsCountedByItsIdentityWhateverItAnswersAfterItsReset)
{
    struct Case {
        const char *name;
        std::string fleet;
        const char *flashed;
        std::string text; // empty: updated
    };
    const std::string single = "The Qev26 processor with WWID 5001438011A1B200 (port 1I, box 1) that this run flashed ";
    const std::string dual = "The Qev26 processor with WWID 5001438011A1B200 (port 1E, box 1) that this run flashed ";
    const Case cases[] = {
        {"single domain, another product", singleDomainFleet(twin("258", "KDQ450", "2.10", "")), "ctl0/enc0/sep0",
         single + "answers as KDQ450 at 2.10 after its reset; the offered image is Qev26 version 2.14"},
        {"single domain, another revision", singleDomainFleet(twin("258", "Qev26", "2.10", "")), "ctl0/enc0/sep0",
         single + "runs 2.10 after its reset, not the offered version 2.14"},
        {"single domain, in the other enclosure at the offered version",
         singleDomainFleet(twin("258", "Qev26", "2.14", "")), "ctl0/enc0/sep0", ""},
        {"dual domain, another product", dualDomainFleet(twin("9", "KDQ450", "2.10", dualDomainPlace)), "ctl0/sep0",
         dual + "answers as KDQ450 at 2.10 after its reset; the offered image is Qev26 version 2.14"},
        {"dual domain, at another number at the offered version",
         dualDomainFleet(twin("9", "Qev26", "2.14", dualDomainPlace)), "ctl0/sep0", ""},
        {"dual domain, behind the other port at the offered version",
         dualDomainFleet(twin("9", "Qev26", "2.14", otherPortPlace)), "ctl0/sep0", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComponentHost host;
        host.loadFleet(c.fleet);
        host.loadForUpdate();
        const Outcome outcome = updateWithTheTwinComingBack(host, c.flashed);
        EXPECT_EQ(outcome.install, 1) << outcome.message;
        if (c.text.empty()) {
            EXPECT_EQ(outcome.after.answer, 1) << outcome.after.text;
            EXPECT_EQ(outcome.after.status, installedSame) << outcome.after.text;
            EXPECT_EQ(outcome.installed, "2.14");
            continue;
        }
        EXPECT_EQ(outcome.after.answer, 0);
        EXPECT_EQ(outcome.after.text, c.text);
        EXPECT_TRUE(host.logged(c.text + "."));
    }
}

// A processor that the install flashed and that is away when the outcome is read, after WrapUp,
// fails the update by name, though every processor found runs the offered version.
TEST(ComponentOutcome, AFlashedProcessorAwayWhenTheOutcomeIsReadIsNamed)
{
    struct Case {
        const char *name;
        std::string fleet;
        const char *flashed;
        std::string text;
    };
    const Case cases[] = {
        {"single domain", singleDomainFleet(twin("258", "Qev26", "2.14", "")), "ctl0/enc0/sep0",
         "The Qev26 processor with WWID 5001438011A1B200 (port 1I, box 1) that this run flashed was not found after "
         "its reset"},
        {"dual domain", dualDomainFleet(), "ctl0/sep0",
         "The Qev26 processor with WWID 5001438011A1B200 (port 1E, box 1) that this run flashed was not found after "
         "its reset"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComponentHost host;
        host.loadFleet(c.fleet);
        host.loadForUpdate();
        ASSERT_EQ(host.installStatus().status, installedOlder);
        std::array<char16_t, 512> message{};
        ASSERT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 1)
            << componenttest::narrow(message.data());
        ASSERT_TRUE(OstrelSim::setAttached(c.flashed, false));
        EXPECT_EQ(host.wrapUp(), 1);

        const ComponentHost::Status after = host.installStatus();
        EXPECT_EQ(after.answer, 0);
        EXPECT_EQ(after.text, c.text);
        EXPECT_TRUE(host.logged(c.text + "."));
    }
}

// A dual-domain processor that does not come back after its reset is named, with its WWID, port
// and box, in the log and in the install's message for the host.
TEST(ComponentOutcome, ADualDomainProcessorThatDoesNotComeBackIsNamed)
{
    ComponentHost host;
    host.loadFleet(dualDomainFleet(twin("9", "Qev26", "2.10", dualDomainPlace)));
    host.loadForUpdate();
    host.onSleep([](std::chrono::milliseconds wait) {
        if (wait == resetWait)
            OstrelSim::setAttached("ctl0/sep0", false);
    });
    ASSERT_EQ(host.installStatus().status, installedOlder);
    std::array<char16_t, 512> message{};
    EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 0);
    const std::string line =
        "The Qev26 processor with WWID 5001438011A1B200 (port 1E, box 1) was not found again after its reset";
    EXPECT_TRUE(host.logged(line + ".")) << testing::PrintToString(host.logLines());
    EXPECT_EQ(componenttest::narrow(message.data()), line);
    EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
}

namespace {

std::vector<std::string> dualDomainProcessors()
{
    std::vector<std::string> names;
    for (int n = 0; n < 8; ++n)
        names.push_back("ctl0/sep" + std::to_string(n));
    return names;
}

bool allRun(const std::string &revision)
{
    const std::vector<std::string> names = dualDomainProcessors();
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string &sep) { return OstrelSim::sepState(sep)->firmwareRevision == revision; });
}

int installAgain(ComponentHost &host, std::string &message)
{
    std::array<char16_t, 512> buffer{};
    const int answer = host.install(0, nullptr, buffer.data(), buffer.size(), u"en");
    message = componenttest::narrow(buffer.data());
    return answer;
}

// A first install during which ctl0/sep2 refuses its download and is away while the run looks for
// its processors after their reset: its own rediscovery drops the processor from the tree.
void firstInstallLosingAProcessor(ComponentHost &host)
{
    componenttest::refuseEveryDownload("ctl0/sep2");
    host.onSleep([](std::chrono::milliseconds wait) {
        if (wait == resetWait)
            OstrelSim::setAttached("ctl0/sep2", false);
    });
    std::string message;
    EXPECT_EQ(installAgain(host, message), 0);
    host.onSleep({});
    OstrelSim::clearFaults();
}

// A first install during which ctl0 is away while the run looks for the processors after their
// reset: the failed reenumeration empties the controller's device object.
void firstInstallLosingTheController(ComponentHost &host)
{
    bool away = false;
    host.onSleep([&](std::chrono::milliseconds wait) {
        if (wait == resetWait && !away)
            away = OstrelSim::setAttached("ctl0", false);
    });
    std::string message;
    EXPECT_EQ(installAgain(host, message), 0);
    host.onSleep({});
    EXPECT_TRUE(away);
}

} // namespace

// An install called again in the load, as an installer retries, flashes every processor of its
// targets, as the same install in a new load on the machine as it now is would, or fails naming the
// one it cannot reach; it finds its controller again, and leaves it resumed.
TEST(ComponentOutcome, AnInstallAgainInTheLoadFlashesEveryProcessorOrNamesTheOneItCannotReach)
{
    struct Case {
        const char *name;
        std::function<void(ComponentHost &)> firstInstall;
        const char *attachAgain; // null: it stays away
        int answer;
        std::string message;
    };
    const Case cases[] = {
        {"a processor dropped and back", firstInstallLosingAProcessor, "ctl0/sep2", 1, ""},
        {"a processor dropped and still away", firstInstallLosingAProcessor, nullptr, 0,
         "The Qev26 processor with WWID 50014380DD000013 (port 1E, box 2) cannot be reached: it is not flashed"},
        {"the controller away and back", firstInstallLosingTheController, "ctl0", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComponentHost host;
        host.loadFleet(dualDomainFleet());
        host.loadForUpdate();
        ASSERT_EQ(host.installStatus().status, installedOlder);
        c.firstInstall(host);
        if (c.attachAgain != nullptr)
            ASSERT_TRUE(OstrelSim::setAttached(c.attachAgain, true));
        std::string message;
        EXPECT_EQ(installAgain(host, message), c.answer) << message;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(allRun("2.14"), c.answer == 1);
        EXPECT_FALSE(host.logged("Operation not supported!: Disable Background activity and hot plug events on "
                                 "controller"));
        if (c.attachAgain != nullptr)
            EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
    }
}
