#include "ComponentHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace {

using componenttest::ComponentHost;

constexpr std::int32_t installedOlder = 2;

// Every matching request from now on answers CHECK CONDITION with the sense.
void injectCheckCondition(const OstrelSim::Match &match, const OstrelSim::Sense &sense)
{
    OstrelSim::Fault fault;
    fault.match = match;
    fault.scsiStatus = 2;
    fault.sense = sense;
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
}

std::size_t requestsLogged()
{
    return OstrelSim::requestLog().size();
}

TEST(ComponentExports, UpdateTheDefaultFleetsProcessorsAndRediscoverAfterWrapUp)
{
    ComponentHost host;
    host.loadFleet("");
    host.loadForUpdate();

    std::int32_t version = 0;
    EXPECT_EQ(host.getInterfaceVersion(nullptr), 0);
    EXPECT_EQ(host.getInterfaceVersion(&version), 1);
    EXPECT_EQ(version, 100);

    const ComponentHost::Status before = host.installStatus();
    EXPECT_EQ(before.answer, 1);
    EXPECT_EQ(before.status, installedOlder);
    EXPECT_EQ(host.textProperty(COMPONENT_PROPERTY_INSTALLED_VERSION), "2.10");
    EXPECT_EQ(host.textProperty(COMPONENT_PROPERTY_VERSION), "2.14");
    EXPECT_EQ(host.textProperty(COMPONENT_PROPERTY_VERSION, 2), "2");
    EXPECT_EQ(host.textProperty(COMPONENT_PROPERTY_NAME), "Qev26 enclosure processor firmware");

    std::array<char16_t, 64> message{};
    EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 1);
    EXPECT_TRUE(host.logged("The SEP flash operation succeeded."));
    EXPECT_TRUE(host.logged("Exiting with successful completion"));
    for (const char *sep : {"ctl0/enc0/sep0", "ctl0/enc1/sep0"}) {
        SCOPED_TRACE(sep);
        EXPECT_EQ(OstrelSim::sepState(sep)->firmwareRevision, "2.14");
    }

    // Discovery is done once per session: a query before WrapUp asks the library nothing.
    OstrelSim::clearRequestLog();
    EXPECT_EQ(host.installStatus().status, installedOlder);
    EXPECT_EQ(requestsLogged(), 0u);

    EXPECT_EQ(host.wrapUp(), 1);
    const ComponentHost::Status after = host.installStatus();
    EXPECT_GT(requestsLogged(), 0u);
    EXPECT_EQ(after.answer, 1);
    EXPECT_EQ(after.status, 1) << "the flashed processors run the offered version";
    EXPECT_EQ(host.textProperty(COMPONENT_PROPERTY_INSTALLED_VERSION), "2.14");
}

TEST(ComponentExports, AnInstallWhoseFlashFailsAnswersZero)
{
    ComponentHost host;
    host.loadFleet("");
    host.loadForUpdate();
    OstrelSim::Match writeBuffer;
    writeBuffer.device = "ctl0/enc0/sep0";
    writeBuffer.code = 0x3B;
    injectCheckCondition(writeBuffer, {5, 0x2C});

    std::array<char16_t, 64> message{};
    EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 0);
    EXPECT_FALSE(host.logged("Exiting with successful completion"));
    EXPECT_EQ(OstrelSim::sepState("ctl0/enc0/sep0")->firmwareRevision, "2.10");
}

// Devices that could not be read may be ones to update: the host is told that the status cannot
// be determined, never that there is nothing to update, and the install fails.
TEST(ComponentExports, AFailedDiscoveryIsAnUndeterminedStatusNotNothingToUpdate)
{
    ComponentHost host;
    host.loadFleet("");
    host.loadForUpdate();
    // The controller cannot be identified: discovery finds no target.
    OstrelSim::Fault fault;
    fault.match.device = "ctl0";
    fault.match.code = 0x11;
    fault.libraryStatus = 0x80000004;
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);

    const ComponentHost::Status status = host.installStatus();
    EXPECT_EQ(status.answer, 0);
    EXPECT_EQ(status.status, 8);
    EXPECT_EQ(status.text, "Discovery did not complete: some devices could not be read, so what they run is not "
                           "known; the engine log says which.");
    EXPECT_EQ(host.textProperty(COMPONENT_PROPERTY_INSTALLED_VERSION), "(0)");
    std::array<char16_t, 64> message{};
    EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 0);
    EXPECT_EQ(OstrelSim::sepState("ctl0/enc0/sep0")->firmwareRevision, "2.10");
    OstrelSim::clearFaults();
}

// One controller, ctl0, with a Qev26 processor of each revision (ctl0/sep0, ctl0/sep1, ...).
std::string fleetOfProcessors(const std::vector<std::string> &revisions)
{
    std::string seps;
    for (std::size_t i = 0; i < revisions.size(); ++i)
        seps += std::string(i == 0 ? "" : ", ") + R"({"number": )" + std::to_string(i + 1) +
                R"(, "productId": "Qev26", "firmwareRevision": ")" + revisions[i] + R"("})";
    return componenttest::fleetWithProcessors({seps});
}

// Every later call of the function that the match selects fails in the library.
void failLibraryCall(OstrelSim::Function function, const std::string &device, std::optional<uint32_t> code,
                     std::optional<uint32_t> index = std::nullopt)
{
    OstrelSim::Fault fault;
    fault.match.function = function;
    fault.match.device = device;
    fault.match.code = code;
    fault.match.index = index;
    fault.libraryStatus = 0x80000004;
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
}

bool loggedPart(const ComponentHost &host, const std::string &part)
{
    const std::vector<std::string> lines = host.logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::string &line) { return line.find(part) != std::string::npos; });
}

// What the library could not list or read, and a processor of the product whose revision is not a
// version, may be something to update: the host, asking as it does (status, install, status), is
// never told that there is nothing to update, and the engine log names what could not be read.
TEST(ComponentExports, WhatCouldNotBeReadBelowTheOperationsIsAnIncompleteDiscovery)
{
    const std::string incomplete = "Discovery did not complete: some devices could not be read, so what they run "
                                   "is not known; the engine log says which.";
    const std::string unreadRevision = "Discovery did not complete: the firmware revision of an enclosure processor "
                                       "cannot be read, so whether it needs the update is not known: Qev26 processor (";
    struct Case {
        const char *name;
        std::vector<std::string> revisions; // of ctl0's processors; empty: the default fleet
        std::function<void()> fault;
        std::string text;                                       // the status text, or the start of it
        std::string logged;                                     // a part of an engine log line
        std::vector<std::pair<std::string, std::string>> after; // processors and what they run at the end
    };
    const std::vector<std::pair<std::string, std::string>> untouched = {{"ctl0/enc0/sep0", "2.10"},
                                                                        {"ctl0/enc1/sep0", "2.10"}};
    const Case cases[] = {
        {"a library that is not ready",
         {},
         [] { OstrelSim::setReady(false); },
         incomplete,
         "(ATTR_VALUE_STATUS_FAILURE: ATTR_VALUE_OPERATION_FAILURE_REASON_LIBRARY_NOT_READY)",
         untouched},
        {"a controller whose host record cannot be read",
         {},
         [] { failLibraryCall(OstrelSim::Function::GetObjectInfo, "ctl0", OSTREL_INFO_HOST_DEVICE); },
         incomplete,
         "(ATTR_VALUE_STATUS_FAILURE: ATTR_VALUE_OPERATION_FAILURE_REASON_CONTROLLER_HOST_INFO_NOT_READ)",
         untouched},
        {"a controller's enumeration index that answers an error",
         {},
         [] {
             failLibraryCall(OstrelSim::Function::EnumObject, OstrelSim::kArrayControllersName, OSTREL_CLASS_MEMBER, 0);
         },
         incomplete,
         "(ATTR_VALUE_STATUS_FAILURE: ATTR_VALUE_OPERATION_FAILURE_REASON_CONTROLLER_NOT_LISTED)",
         untouched},
        {"a processor with an empty revision",
         {""},
         [] {},
         unreadRevision,
         "  No firmware revision",
         {{"ctl0/sep0", ""}}},
        {"a processor whose revision is not a number",
         {"x.y"},
         [] {},
         unreadRevision,
         "Unit has ROM x.y.",
         {{"ctl0/sep0", "x.y"}}},
        // A flash would take both: neither is flashed.
        {"one processor of two whose revision is not a number",
         {"2.10", "x.y"},
         [] {},
         unreadRevision,
         "Unit has ROM x.y.",
         {{"ctl0/sep0", "2.10"}, {"ctl0/sep1", "x.y"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComponentHost host;
        host.loadFleet(c.revisions.empty() ? "" : fleetOfProcessors(c.revisions));
        host.loadForUpdate();
        c.fault();

        const ComponentHost::Status before = host.installStatus();
        EXPECT_EQ(before.answer, 0);
        EXPECT_EQ(before.status, 8);
        EXPECT_EQ(before.text.substr(0, c.text.size()), c.text) << before.text;
        EXPECT_TRUE(loggedPart(host, c.logged)) << testing::PrintToString(host.logLines());
        EXPECT_TRUE(c.revisions.empty() || loggedPart(host, "Inspecting Controller: ")) << "ctl0 was not inspected";
        std::array<char16_t, 64> message{};
        EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 0);
        EXPECT_FALSE(host.logged("Exiting with successful completion"));
        EXPECT_TRUE(host.logged("Discovery did not complete: devices that were not found were not flashed."));

        // Once the library answers again, the update is still to be made; a revision that is not a
        // version stays one.
        OstrelSim::clearFaults();
        OstrelSim::setReady(true);
        host.wrapUp();
        const ComponentHost::Status after = host.installStatus();
        EXPECT_EQ(after.status, c.revisions.empty() ? installedOlder : 8);
        for (const auto &[sep, revision] : c.after)
            EXPECT_EQ(OstrelSim::sepState(sep)->firmwareRevision, revision) << sep;
    }
}

// A processor whose product id cannot be read may be one of the product: beside a processor of the
// product it stops the update behind its controller as a processor whose revision cannot be read
// does. Behind a controller that holds no processor of the product it changes nothing.
TEST(ComponentExports, AProcessorWhoseProductIdCannotBeReadStopsTheUpdateBesideTheProduct)
{
    const std::string qev26 = R"({"number": 1, "productId": "Qev26", "firmwareRevision": "2.10"})";
    const std::string unnamed = "Discovery did not complete: the firmware revision of an enclosure processor cannot "
                                "be read, so whether it needs the update is not known: enclosure processor without a "
                                "product id (";
    struct Case {
        const char *name;
        const char *productKey; // the blank processor's product id key in the fleet, or none
    };
    const Case cases[] = {
        {"an empty product id", R"("productId": "", )"},
        {"a blank product id", R"("productId": "   ", )"},
        {"no product id", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string blank =
            std::string(R"({"number": 2, )") + c.productKey + R"("firmwareRevision": "2.10"})";
        {
            SCOPED_TRACE("beside a Qev26 processor");
            ComponentHost host;
            host.loadFleet(componenttest::fleetWithProcessors({qev26 + ", " + blank}));
            host.loadForUpdate();
            const ComponentHost::Status before = host.installStatus();
            EXPECT_EQ(before.answer, 0);
            EXPECT_EQ(before.status, 8);
            EXPECT_EQ(before.text.substr(0, unnamed.size()), unnamed) << before.text;
            std::array<char16_t, 64> message{};
            EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 0);
            EXPECT_FALSE(host.logged("Exiting with successful completion"));
            host.wrapUp();
            EXPECT_EQ(host.installStatus().status, 8);
            EXPECT_EQ(OstrelSim::sepState("ctl0/sep0")->firmwareRevision, "2.10");
            EXPECT_EQ(OstrelSim::sepState("ctl0/sep1")->firmwareRevision, "2.10");
        }
        {
            SCOPED_TRACE("on a controller without one");
            ComponentHost host;
            host.loadFleet(componenttest::fleetWithProcessors({qev26, blank}));
            host.loadForUpdate();
            EXPECT_EQ(host.installStatus().status, installedOlder);
            std::array<char16_t, 64> message{};
            EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 1);
            EXPECT_TRUE(host.logged("Exiting with successful completion"));
            EXPECT_EQ(OstrelSim::sepState("ctl0/sep0")->firmwareRevision, "2.14");
            EXPECT_EQ(OstrelSim::sepState("ctl1/sep0")->firmwareRevision, "2.10");
        }
    }
}

// The engine trims a product id's blanks where the flash takes the id as the processor reports it: a
// processor that the engine reads as one of the product is flashed, or, where the flash does not
// know its id, stops the update behind its controller as one whose revision cannot be read does.
TEST(ComponentExports, AProcessorOfTheProductIsFlashedOrNamedWhateverBlanksItsIdCarries)
{
    const std::string qev26 = R"({"number": 1, "productId": "Qev26", "firmwareRevision": "2.10"})";
    const std::string named = "Discovery did not complete: the firmware revision of an enclosure processor cannot "
                              "be read, so whether it needs the update is not known: Qev26 processor (";
    struct Case {
        const char *name;
        const char *productId;
        bool flashed;
    };
    const Case cases[] = {
        {"trailing blanks", "Qev26   ", true},
        {"leading blanks", "  Qev26", false},
        {"blanks on both sides", "  Qev26  ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComponentHost host;
        host.loadFleet(componenttest::fleetWithProcessors(
            {qev26 + R"(, {"number": 2, "productId": ")" + c.productId + R"(", "firmwareRevision": "2.10"})"}));
        host.loadForUpdate();
        const ComponentHost::Status before = host.installStatus();
        EXPECT_EQ(before.status, c.flashed ? installedOlder : 8);
        if (!c.flashed)
            EXPECT_EQ(before.text.substr(0, named.size()), named) << before.text;
        std::array<char16_t, 64> message{};
        EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), c.flashed ? 1 : 0);
        EXPECT_EQ(host.logged("Exiting with successful completion"), c.flashed);
        for (const char *sep : {"ctl0/sep0", "ctl0/sep1"})
            EXPECT_EQ(OstrelSim::sepState(sep)->firmwareRevision, c.flashed ? "2.14" : "2.10") << sep;
    }
}

// A status of 7 says that the options, the image or the report's folder cannot be used as they
// are. Once the image and the report's folder can be, the status after WrapUp, and the install after
// it, answer as a new load on the machine as it now is does; rejected options stay rejected after
// WrapUp, and their install flashes nothing.
TEST(ComponentExports, AfterWrapUpTheStatusIsAskedOfTheImageAndTheReportAsTheyAreNow)
{
    struct Case {
        const char *name;
        std::u16string commandLine;
        std::function<void(ComponentHost &)> spoil;
        std::function<void(ComponentHost &)> mend;
        std::int32_t status; // once mended
        int install;
        const char *revision; // that the processors run after the install
    };
    const Case cases[] = {
        {"the image is missing", u"host.exe /irom.srec /tQev26 /v2.14",
         [](ComponentHost &host) { std::filesystem::remove(host.folder() + "/rom.srec"); },
         [](ComponentHost &host) { host.writeImage("2.14"); }, installedOlder, 1, "2.14"},
        {"the report's folder is missing", u"host.exe /d reports/report.xml /irom.srec /tQev26 /v2.14",
         [](ComponentHost &) {},
         [](ComponentHost &host) { std::filesystem::create_directory(host.folder() + "/reports"); }, installedOlder,
         1, "2.10"},
        {"the options are rejected", u"host.exe /irom.srec /tQev26 /v2.14 /d " + std::u16string(256, u'r'),
         [](ComponentHost &) {}, [](ComponentHost &) {}, 7, 0, "2.10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The status's answer, status and text, the install's answer and what the processor then runs.
        const auto onceMended = [&c](bool newLoad) {
            ComponentHost host;
            host.loadFleet("");
            host.writeImage("2.14");
            c.spoil(host);
            host.load(c.commandLine);
            EXPECT_EQ(host.installStatus().status, 7);
            c.mend(host);
            if (newLoad) {
                host.unload();
                host.load(c.commandLine);
            } else {
                EXPECT_EQ(host.wrapUp(), 1);
            }
            const ComponentHost::Status status = host.installStatus();
            std::array<char16_t, 64> message{};
            const int install = host.install(0, nullptr, message.data(), message.size(), u"en");
            return std::make_tuple(status.answer, status.status, status.text, install,
                                   OstrelSim::sepState("ctl0/enc0/sep0")->firmwareRevision);
        };
        const auto sameLoad = onceMended(false);
        const auto newLoad = onceMended(true);
        EXPECT_EQ(sameLoad, newLoad);
        EXPECT_EQ(std::get<1>(newLoad), c.status) << std::get<2>(newLoad);
        EXPECT_EQ(std::get<3>(newLoad), c.install);
        EXPECT_EQ(std::get<4>(newLoad), c.revision);
    }
}

// Options that were rejected, or that asked for the help text, ask for no install: whatever options
// came before, the install sends nothing to any device (no discovery, no pause, no flash), and
// answers as the options left the status. Such a session names no place for the record of paused
// controllers either, so a flash let through would stop at the record: what each row sees is that
// nothing is sent at all.
TEST(ComponentExports, AnInstallAfterOptionsThatAreNotUsedFlashesNothing)
{
    struct Case {
        const char *name;
        const char16_t *commandLine;
        int install;
    };
    const Case cases[] = {
        {"the help text", u"host.exe /irom.srec /tQev26 /v2.14 /h", 1},
        {"a lone slash", u"host.exe /irom.srec /tQev26 /v2.14 /", 0},
        {"an empty argument", u"host.exe /irom.srec /tQev26 /v2.14 \"\"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComponentHost host;
        host.loadFleet("");
        host.writeImage("2.14");
        host.load(c.commandLine);
        const std::size_t before = requestsLogged();
        std::array<char16_t, 64> message{};
        EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), c.install);
        EXPECT_EQ(requestsLogged(), before) << "sent to the devices";
        for (const char *sep : {"ctl0/enc0/sep0", "ctl0/enc1/sep0"})
            EXPECT_EQ(OstrelSim::sepState(sep)->firmwareRevision, "2.10") << sep;
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->pauses, 0u);
    }
}

TEST(ComponentExports, TheInstallStatusRecordNeedsAllItsBytes)
{
    ComponentHost host;
    host.loadFleet("");
    host.loadForUpdate();

    struct Case {
        const char *name;
        std::int32_t size;
        int answer;
        bool written;
    };
    const Case cases[] = {
        {"one byte short", 2051, 0, false},
        {"zero", 0, 0, false},
        {"whole", 2052, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::array<unsigned char, 2060> record;
        record.fill(0xA5);
        EXPECT_EQ(host.getProperty(COMPONENT_PROPERTY_INSTALL_STATUS, record.data(), c.size, u"en"), c.answer);
        std::int32_t status = 0;
        std::memcpy(&status, record.data(), sizeof status);
        EXPECT_EQ(status == installedOlder, c.written);
        EXPECT_EQ(record[2052], 0xA5) << "nothing past the record";
        if (!c.written) {
            EXPECT_TRUE(std::all_of(record.begin(), record.end(), [](unsigned char b) { return b == 0xA5; }));
        }
    }
    EXPECT_EQ(host.getProperty(COMPONENT_PROPERTY_INSTALL_STATUS, nullptr, 2052, u"en"), 0);
    EXPECT_EQ(host.getProperty(9, std::array<char16_t, 64>{}.data(), 64, u"en"), 0);
}

TEST(ComponentExports, TheInstalledVersionIsTheLowestByVersionNotByText)
{
    ComponentHost host;
    host.loadFleet(componenttest::fleetOfControllers({"10.00", "2.10"}));
    host.loadForUpdate();
    EXPECT_EQ(host.textProperty(COMPONENT_PROPERTY_INSTALLED_VERSION), "2.10");
    EXPECT_EQ(host.textProperty(COMPONENT_PROPERTY_INSTALLED_VERSION, 3), "2.") << "cut to the buffer";
}

TEST(ComponentExports, AnswerZeroOnceDetached)
{
    ComponentHost host;
    host.loadFleet("");
    host.loadForUpdate();
    EXPECT_EQ(host.dllMain(nullptr, COMPONENT_THREAD_ATTACH, nullptr), 1);
    EXPECT_EQ(host.dllMain(nullptr, COMPONENT_PROCESS_DETACH, nullptr), 1);

    std::array<char16_t, 64> message;
    message.fill(u'#');
    std::array<char16_t, 64> text{};
    EXPECT_EQ(host.getProperty(COMPONENT_PROPERTY_VERSION, text.data(), text.size(), u"en"), 0);
    EXPECT_EQ(host.install(0, nullptr, message.data(), message.size(), u"en"), 0);
    EXPECT_EQ(host.wrapUp(), 0);
    EXPECT_TRUE(std::all_of(message.begin(), message.end(), [](char16_t c) { return c == u'#'; }));
    std::int32_t version = 0;
    EXPECT_EQ(host.getInterfaceVersion(&version), 1);
    EXPECT_EQ(version, 100);

    // Attached again, it reads the command line again.
    EXPECT_EQ(host.dllMain(nullptr, COMPONENT_PROCESS_ATTACH, nullptr), 1);
    EXPECT_EQ(host.textProperty(COMPONENT_PROPERTY_VERSION), "2.14");
}

// An exception that escapes the component's install: raised by the host's sleeper when the first
// controller read asks for a retry pause during discovery.
struct Escape {
    const char *name;
    bool standard;
    std::int32_t length;
    const char *message; // null: the buffer is untouched
};

void PrintTo(const Escape &c, std::ostream *out)
{
    *out << c.name;
}

class EscapingInstall : public testing::TestWithParam<Escape> {};

TEST_P(EscapingInstall, FillsTheMessageBufferOnlyWhenItHoldsMoreThanTenCharacters)
{
    const Escape &c = GetParam();
    ComponentHost host;
    host.loadFleet("");
    host.loadForUpdate();
    OstrelSim::Match controllerRead;
    controllerRead.device = "ctl0";
    controllerRead.controlCode = 0x8001;
    injectCheckCondition(controllerRead, {6});
    host.onSleep([standard = c.standard](std::chrono::milliseconds) {
        if (standard)
            throw std::runtime_error("abc");
        throw 42;
    });

    std::array<char16_t, 80> message;
    message.fill(u'#');
    message.back() = u'\0';
    const std::u16string untouched(message.data());
    EXPECT_EQ(host.install(0, nullptr, message.data(), c.length, u"en"), 0);
    EXPECT_FALSE(host.sleeps().empty()) << "the fault did not reach a pause";
    EXPECT_EQ(componenttest::narrow(message.data()),
              c.message != nullptr ? c.message : componenttest::narrow(untouched.c_str()));
}

const Escape escapes[] = {
    {"StandardInElevenCharacters", true, 11, "abc"},
    {"StandardInTen", true, 10, nullptr},
    {"OtherInEight", false, 8, nullptr},
    {"OtherInSixtyFour", false, 64, "Unknwon exception"},
    {"OtherCutToTwelve", false, 12, "Unknwon exc"},
};
INSTANTIATE_TEST_SUITE_P(Cases, EscapingInstall, testing::ValuesIn(escapes),
                         [](const testing::TestParamInfo<Escape> &info) { return std::string(info.param.name); });

// What the host is told before it installs, by the options and the processors found.
struct StatusCase {
    const char *name;
    const char16_t *commandLine;
    std::vector<std::string> revisions; // processors of ctl0, ctl1, ...; empty: the default fleet
    int answer;
    std::int32_t status;
    const char *text;
};

void PrintTo(const StatusCase &c, std::ostream *out)
{
    *out << c.name;
}

class InstallStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(InstallStatus, FollowsTheOptionsAndTheTargetsActions)
{
    const StatusCase &c = GetParam();
    ComponentHost host;
    host.loadFleet(c.revisions.empty() ? "" : componenttest::fleetOfControllers(c.revisions));
    host.writeImage("2.14");
    host.load(c.commandLine);
    const ComponentHost::Status status = host.installStatus();
    EXPECT_EQ(status.answer, c.answer);
    EXPECT_EQ(status.status, c.status);
    EXPECT_EQ(status.text, c.text);
}

constexpr char16_t update[] = u"host.exe /irom.srec /tQev26 /v2.14";
const StatusCase statusCases[] = {
    {"Help", u"host.exe /h", {}, 0, 6, ""},
    {"NoImage",
     u"host.exe /tQev26 /v2.14",
     {},
     1,
     7,
     "/iROMFILE is required for flashing. The firmware update options are not valid. Run with /h to see them."},
    {"EmptyArgument",
     u"host.exe /irom.srec \"\" /tQev26 /v2.14",
     {},
     1,
     7,
     "Option \"\" is not valid. The firmware update options are not valid. Run with /h to see them."},
    {"DiscoveryReport", u"host.exe /d report.xml /irom.srec /tQev26 /v2.14", {}, 1, 2, ""},
    {"MissingImage",
     u"host.exe /i/missing-folder/missing.srec /tQev26 /v2.14",
     {},
     1,
     7,
     "The ROM image /missing-folder/missing.srec cannot be used: No such file or directory"},
    {"ReportCannotBeWritten",
     u"host.exe /d /missing-folder/report.xml /irom.srec /tQev26 /v2.14",
     {},
     1,
     7,
     "The discovery report /missing-folder/report.xml cannot be written: the folder /missing-folder does not exist"},
    {"OlderInstalled", update, {}, 1, 2, ""},
    {"RewriteDowngradeRewrite", update, {"2.14", "2.20", "2.14"}, 1, 3, ""},
    {"RewriteThenUpgrade", update, {"2.14", "2.10", "2.20"}, 1, 2, ""},
    {"RewriteOnly", update, {"2.14"}, 1, 1, ""},
    {"SameVersionWrittenOtherwise", update, {"0214"}, 1, 1, ""},
    {"NoProcessor", update, {""}, 1, 6, "No enclosure processor that this firmware applies to was found."},
};
INSTANTIATE_TEST_SUITE_P(Cases, InstallStatus, testing::ValuesIn(statusCases),
                         [](const testing::TestParamInfo<StatusCase> &info) { return std::string(info.param.name); });

} // namespace
