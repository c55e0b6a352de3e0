/*
 * Checks how the engine reads its options and what state a session starts from. The Options cases
 * parse a line on an engine from freshEngine() and look at the outcome through the engine's
 * getters, the shared engineState() and the captured output. The Engine cases look at the object
 * itself: its defaults, its registration as the singleton, and what reset() does between two
 * discoveries. Tables of cases take a new engine for each row, because options change the state of
 * one engine shared by the whole process, and a switch from one row would otherwise show in the
 * next.
 */
#include "EngineScene.h"
#include "EngineTestSupport.h"

#include "src/Tessik/EngineState.h"

#include "platform/files/FilesControl.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using EngineTest::freshEngine;
using EngineTest::parse;

TEST(Options, ALineOfOptionsGivesItsStatusForceFlagAndErrorText)
{
    struct Case {
        const char *name;
        // Parsed from left to right, and an option that needs a value takes the next argument
        // unread. In "/i", "/t", "Qev22", "/v", "1" the image is therefore named "/t", "Qev22" is
        // a bare text that gets skipped, and the line fails for want of a target.
        std::vector<std::string> options;
        bool usable;
        // In this table 7 goes with a rejected line, 4 with a usable line that flashes nothing,
        // and 0 with one that is ready to flash. The force flag is 1 in just the last kind, with
        // or without "/e".
        int status;
        int forceFlash;
        // One reason per line, even if several things are wrong: the empty line lacks image,
        // target and version and is told about the image, the first of the three to be checked.
        std::string errorText;
    };
    // Versions are checked as text, so "nan" and "1e40" fail although a number parser would take
    // them, and so do fifty nines, which are digits but too large. The length is checked before
    // the form: "1." with 298 zeros is well formed, yet its 300 characters bring the length
    // message. For the report name, 255 characters pass and 256 fail. Both checks also hold in
    // lines that flash nothing, such as those with "/q" or "/d".
    const Case cases[] = {
        {"no ROM file", {}, false, 7, 0, "/iROMFILE is required for flashing\n"},
        {"quiet", {"/q"}, true, 4, 0, ""},
        {"image, target and version", {"/i", "rom.bin", "/t", "Qev22", "/v", "2.14"}, true, 0, 1, ""},
        {"long forms", {"/irom.bin", "/tQev22", "/v2.14"}, true, 0, 1, ""},
        {"no target", {"/i", "rom.bin", "/v", "2.14"}, false, 7, 0, "/tDEVICEID is required for flashing\n"},
        {"no version", {"/i", "rom.bin", "/t", "Qev22"}, false, 7, 0, "/vROMVERSION is required for flashing\n"},
        {"rewrite switch still forces", {"/e", "/i", "r", "/t", "Q", "/v", "1"}, true, 0, 1, ""},
        {"downgrade switch needs the values", {"/g"}, false, 7, 0, "/iROMFILE is required for flashing\n"},
        {"discovery needs no values", {"/d", "out.xml", "/i", "rom.bin"}, true, 4, 0, ""},
        {"empty argument", {"/q", ""}, false, 7, 0, "Option \"\" is not valid\n"},
        {"lone slash", {"/i", "rom.bin", "/"}, false, 7, 0, "Option \"/\" is not valid\n"},
        {"value option standing last", {"/q", "/i"}, true, 4, 0, ""},
        {"upper case, unknown words and bare texts are skipped", {"/Q", "/help", "word", "/q"}, true, 4, 0, ""},
        {"a value is the next argument whatever it is",
         {"/i", "/t", "Qev22", "/v", "1"},
         false,
         7,
         0,
         "/tDEVICEID is required for flashing\n"},
        {"only the first target is checked",
         {"/i", "r", "/t", "", "/t", "Q", "/v", "1"},
         false,
         7,
         0,
         "/tDEVICEID is required for flashing\n"},
        {"a version with letters",
         {"/i", "r", "/t", "Q", "/v", "abc"},
         false,
         7,
         0,
         "/vabc is not a version: digits with at most one point\n"},
        {"a negative version",
         {"/i", "r", "/t", "Q", "/v", "-1"},
         false,
         7,
         0,
         "/v-1 is not a version: digits with at most one point\n"},
        {"a version with a prefix",
         {"/i", "r", "/t", "Q", "/v2.14x", "/vv2.14"},
         false,
         7,
         0,
         "/v2.14x is not a version: digits with at most one point\n"},
        {"a decimal comma",
         {"/i", "r", "/t", "Q", "/v", "2,14"},
         false,
         7,
         0,
         "/v2,14 is not a version: digits with at most one point\n"},
        {"not a number",
         {"/i", "r", "/t", "Q", "/v", "nan"},
         false,
         7,
         0,
         "/vnan is not a version: digits with at most one point\n"},
        {"an exponent",
         {"/i", "r", "/t", "Q", "/v", "1e40"},
         false,
         7,
         0,
         "/v1e40 is not a version: digits with at most one point\n"},
        {"beyond any number",
         {"/i", "r", "/t", "Q", "/v", std::string(50, '9')},
         false,
         7,
         0,
         "/v" + std::string(50, '9') + " is not a version: digits with at most one point\n"},
        {"a point without digits after it",
         {"/i", "r", "/t", "Q", "/v", "2."},
         false,
         7,
         0,
         "/v2. is not a version: digits with at most one point\n"},
        {"also in discovery mode",
         {"/d", "out.xml", "/v", "v2"},
         false,
         7,
         0,
         "/vv2 is not a version: digits with at most one point\n"},
        {"versions as devices write them", {"/i", "r", "/t", "Q", "/v", "0214", "/v", "10.00"}, true, 0, 1, ""},
        {"a report name as long as the engine keeps", {"/d", std::string(255, 'r')}, true, 4, 0, ""},
        {"a report name longer than the engine keeps",
         {"/d", std::string(256, 'r')},
         false,
         7,
         0,
         "/d takes at most 255 characters; this one has 256\n"},
        {"a long report name in the short form",
         {"/d" + std::string(300, 'r')},
         false,
         7,
         0,
         "/d takes at most 255 characters; this one has 300\n"},
        {"a version longer than the engine keeps",
         {"/q", "/v", "1." + std::string(298, '0')},
         false,
         7,
         0,
         "/v takes at most 255 characters; this one has 300\n"},
        // "/s" leaves the reason to the host's one line, wherever it stands; as the value of /i it
        // is an image's name.
        {"silent, after an empty argument", {"/q", "", "/s"}, false, 7, 0, ""},
        {"silent, without a version", {"/s", "/i", "rom.bin", "/t", "Qev22"}, false, 7, 0, ""},
        {"an image named /s", {"/i", "/s", "/t", "Qev22"}, false, 7, 0, "/vROMVERSION is required for flashing\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TessikFlash &engine = freshEngine();
        // The reason goes to the error stream. The capture has to end within the same round,
        // before the next row starts its own.
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse(engine, c.options), c.usable);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.errorText);
        // The host's line carries the reason whether or not it was said here.
        if (!c.usable)
            EXPECT_FALSE(TessikFlash::optionsReason().empty());
        // The stored reason has no line end; printing adds it. In the rows with "/s" nothing is
        // printed, and the check above still asks for a stored reason.
        if (!said.empty())
            EXPECT_EQ(TessikFlash::optionsReason() + "\n", said);
        EXPECT_EQ(engine.getStatus(), c.status);
        EXPECT_EQ(engineState().forceFlash, c.forceFlash);
    }
}

TEST(Options, SwitchesSetTheAllowedFlashes)
{
    struct Case {
        const char *name;
        std::vector<std::string> options;
        bool upgrade, rewrite, downgrade;
    };
    // Upgrade starts as allowed. "/e" adds the rewrite; "/e" with "/g" allows rewrite and
    // downgrade but takes the upgrade away, whereas "/f" leaves all three on. "/q" after "/f"
    // clears the three again, so the later switch wins.
    const Case cases[] = {
        {"default", {}, true, false, false},
        {"/e", {"/e"}, true, true, false},
        {"/e /g", {"/e", "/g"}, false, true, true},
        {"/f", {"/f"}, true, true, true},
        {"/q after /f", {"/f", "/q"}, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TessikFlash &engine = freshEngine();
        // Set by hand, so that a false for the upgrade in a row comes from its switches and not
        // from the engine's starting state.
        engine.setUpgradeAllowed(true);
        // These lines lack what a flash needs, so some are rejected with a message. It is captured
        // to keep it out of the test's output, and the parse result is ignored: the switches take
        // effect even in a rejected line.
        testing::internal::CaptureStderr();
        parse(engine, c.options);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(engine.isUpgradeAllowed(), c.upgrade);
        EXPECT_EQ(engine.isRewriteAllowed(), c.rewrite);
        EXPECT_EQ(engine.isDowngradeAllowed(), c.downgrade);
    }
}

TEST(Options, DiscoveryModeIsSilentAndFlashesNothing)
{
    TessikFlash &engine = freshEngine();
    ASSERT_TRUE(parse(engine, {"/d", "C:\\report.xml", "/t", "Qev22", "/t", "Qev26", "/v", "1.50"}));
    const EngineState &state = engineState();
    // "/d" brings the silence with it; the line has no "/s".
    EXPECT_TRUE(engine.isSilent());
    EXPECT_TRUE(state.discoveryMode);
    // Flashing is off even though the line names targets and a version, which are kept for the
    // report.
    EXPECT_FALSE(state.flashingEnabled);
    EXPECT_EQ(state.discoveryFile, "C:\\report.xml");
    EXPECT_EQ(state.romVersion, "1.50");
    // A repeated "/t" adds to the list, in the order given, and does not replace the target before
    // it.
    EXPECT_EQ(state.targetList, (std::vector<std::string>{"Qev22", "Qev26"}));
    EXPECT_EQ(engine.getDiscoveryFile(), "C:\\report.xml");
}

TEST(Options, HelpInTheMiddleShowsTheTextAndIgnoresLaterOptions)
{
    // Drive C becomes a folder below this root, so a log opened by init would turn up here. It has
    // to be in place before init runs.
    files::control::TemporaryDriveRoot root;
    TessikFlash &engine = freshEngine();
    testing::internal::CaptureStdout();
    // init answers 5 for the help, while the engine's own status stays at 4, as for a line that
    // flashes nothing. The host can tell the help from a listing by the answer alone.
    EXPECT_EQ(EngineTest::init(engine, {"/i", "rom.bin", "/h", "/t", "Qev22", "/q"}), 5);
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.getStatus(), 4);
    // The two checks show where parsing stopped: "/i" stands before "/h" and has set the image,
    // "/t" stands after it and has left no target.
    EXPECT_TRUE(engineState().targetList.empty());
    EXPECT_EQ(engine.getRomFile(), "rom.bin");
    const std::string help = "OPTIONS:\n"
                             "       /d FILE      Write discovery information in XML\n"
                             "       /e           Flash even if the device is already up to date\n"
                             "       /f           Always flash applicable devices (same as /e /g)\n"
                             "       /g           Flash if the device has a later firmware\n"
                             "       /h /?        Display this text and exit\n"
                             "       /i FILE      Set the ROM image file name (+)\n"
                             "       /m           Flash devices that might be shared\n"
                             "       /q           Display all discovered devices\n"
                             "       /s           Silent, do not display any text\n"
                             "       /t DEVICEID  Add a device to flash/product id (e.g. /tQev22) (+)\n"
                             "       /v VERSION   Set the ROM version (+)\n"
                             "   Options marked (+) are required for ROM flash.\n"
                             "\n";
    // The whole text is compared, spaces included, so a new or reworded option has to be entered
    // here too.
    EXPECT_EQ(shown, help);
    EXPECT_FALSE(std::filesystem::exists(root.path() + "/C/zovsystem")) << "no logs after the help";
}

TEST(Options, InitAnswersTheStatusAndOpensTheLogsOnlyForUsableOptions)
{
    struct Case {
        const char *name;
        std::vector<std::string> options;
        // The engine's status after the options, except for the help, where it is 5.
        int answer;
        bool logsOpened;
    };
    const Case cases[] = {
        {"question mark", {"/?"}, 5, false},
        {"rejected", {"/t", "Qev22"}, 7, false},
        {"list only", {"/q", "/s"}, 4, true},
        {"flash", {"/i", "rom.bin", "/t", "Qev22", "/v", "2.14", "/s"}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A root for each row, so that a log written in one cannot pass for a log of the next.
        files::control::TemporaryDriveRoot root;
        TessikFlash &engine = freshEngine();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(EngineTest::init(engine, c.options), c.answer);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::filesystem::exists(root.path() + "/C/zovsystem/log/zovsetup.log"), c.logsOpened);
        // Holds for each row, the rejected one included. Before init an engine may still carry the
        // general name that the defaults case below expects.
        EXPECT_EQ(engine.getName(), "Qev Firmware Flash Engine");
    }
}

TEST(Engine, ExistsFromTheStartWithItsDefaults)
{
    // Asked for without freshEngine(), because the case is about the engine that is there without
    // a test having made it.
    TessikFlash &loaded = engine();
    EXPECT_EQ(loaded.getStatus(), 0);
    EXPECT_EQ(loaded.getName(), "Quarn PellisComponent for Firmware update.");
    EXPECT_FALSE(loaded.isFlashRequested());
    EXPECT_EQ(engineState().flashDuration, 900u);
    EXPECT_EQ(engineState().productLine, "Qev");
    EXPECT_TRUE(engineState().flashingEnabled);
}

TEST(Engine, TheSingletonIsTheRegisteredEngineAndItsAbsenceIsAnAssertion)
{
    TessikFlash &engine = freshEngine();
    // The leading colons are needed: the local variable hides the function of the same name.
    EXPECT_EQ(&::engine(), &engine);
    // With the engine destroyed, the singleton's pointer is null, and asking for it has to fail at
    // once rather than hand out a null reference.
    PellisComponent::destroy();
    try {
        ::engine();
        FAIL() << "no assertion";
    } catch (const std::exception &failure) {
        // The assertion arrives as an exception whose text quotes the broken condition. Looking
        // for that text keeps some other exception from passing as the expected one.
        EXPECT_NE(std::string(failure.what()).find("SC_Ptr != 0"), std::string::npos) << failure.what();
    }
}

// Discovery runs once per session: what changed on the machine shows only after a reset, and then
// as the machine is now, each target once.
TEST(Engine, ResetLetsDiscoveryStartAgainFromNoTargets)
{
    EngineScene::Session session;
    session.loadFleet(EngineScene::twoProductFleet("2.12"));
    TessikFlash &engine = session.startTwoProducts();
    // Reads the engine's present list at each call and turns a target into a short text: the
    // padded name is trimmed and the lowest version added, as in "Qev22 2.12".
    auto found = [&engine] {
        std::vector<FlashTarget> targets;
        engine.getTargets(targets);
        std::vector<std::string> names;
        for (const FlashTarget &target : targets)
            names.push_back(TessikFlash::trimSpaces(target.name) + " " + target.getVersion());
        return names;
    };
    engine.discover();
    EXPECT_EQ(found(), (std::vector<std::string>{"Qev22 2.12", "Qev26 2.10"}));

    // Takes away the part of the fleet with the Qev22. A failure ends the test here, since the
    // checks below mean nothing if the machine has not changed.
    ASSERT_TRUE(OstrelSim::setAttached("b", false));
    // Without a reset this call does not search again, so the detached Qev22 is still listed.
    engine.discover();
    EXPECT_EQ(found(), (std::vector<std::string>{"Qev22 2.12", "Qev26 2.10"})) << "once per session";

    // Drops the targets together with the mark that discovery has run; if the mark stayed, the
    // next discover() would leave the list empty.
    engine.reset();
    EXPECT_FALSE(engine.isDiscovered());
    EXPECT_TRUE(found().empty());
    engine.discover();
    EXPECT_TRUE(engine.isDiscovered());
    EXPECT_EQ(found(), (std::vector<std::string>{"Qev26 2.10"}));

    ASSERT_TRUE(OstrelSim::setAttached("b", true));
    // The reset has to come before the search here as well. Targets left over from the run before
    // could otherwise put the Qev26 in the list twice.
    engine.reset();
    engine.discover();
    EXPECT_EQ(found(), (std::vector<std::string>{"Qev22 2.12", "Qev26 2.10"})) << "each target once";
}

} // namespace
