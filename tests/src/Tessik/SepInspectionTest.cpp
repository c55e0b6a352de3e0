/*
 * Checks how the engine inspects a controller's enclosure processors and decides whether to flash
 * them. Each test starts with engineWith, which makes a fresh engine and then writes the
 * process-wide settings the inspection reads; a controller built from a table of processors goes
 * through inspectSeps, and the answer, the recorded enclosure, the log and the engine state are
 * compared. Further tests cover the search for processors that cannot be identified and the
 * matching of product ids against the target list.
 */
#include "EngineTestSupport.h"

#include "src/Tessik/EngineState.h"

#include "core/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using EngineTest::Sep;

struct Settings {
    std::vector<std::string> targets;
    const char *romVersion;
    int forceFlash;
};

TessikFlash &engineWith(const Settings &settings)
{
    // The fresh engine comes first because the settings are process-wide: they are written onto a
    // clean state, and nothing of an earlier case stays in them.
    TessikFlash &engine = EngineTest::freshEngine();
    EngineState &state = engineState();
    state.targetList = settings.targets;
    state.romVersion = settings.romVersion;
    state.forceFlash = settings.forceFlash;
    return engine;
}

// "product revision flash" per recorded processor, blank-separated, ";" between processors.
std::string summary(const EnclosureInfo &enclosure)
{
    std::string text;
    for (const SEPInfo &info : enclosure.processors) {
        // The separator goes before each processor but the first, so an enclosure with none
        // recorded gives an empty text, which is what the cases without an applicable processor
        // expect.
        text += text.empty() ? "" : ";";
        text += info.productId + " " + info.activeVersionText + (info.flash ? " flash" : " keep");
    }
    return text;
}

// One call of the inspection over a fresh controller with the processors.
struct Inspection {
    EnclosureInfo enclosure;
    Core::DeviceList seps;
    std::vector<std::string> matched;
    bool answer = false;
};

// Passes an empty port and a controller without accepted ids, the single domain form of the call;
// the out parameters start empty, so all they hold afterwards comes from this one call.
Inspection inspect(TessikFlash &engine, const std::vector<Sep> &processors)
{
    Inspection inspection;
    const Core::DevicePtr controller = EngineTest::controllerWith(processors, {});
    inspection.answer = engine.inspectSeps(controller, inspection.enclosure, "", inspection.seps, inspection.matched);
    return inspection;
}

// The lines must stand next to each other in the log, in this order; a line logged between them
// makes the search fail. An empty list is found as soon as the log holds any line.
bool logged(const EngineTest::LogCapture &log, const std::vector<std::string> &lines)
{
    const std::vector<std::string> all = log.lines();
    return std::search(all.begin(), all.end(), lines.begin(), lines.end()) != all.end();
}

TEST(SepInspection, SingleDomainDecidesPerProcessor)
{
    struct Case {
        const char *name;
        Settings settings;
        std::vector<Sep> seps;
        bool answer;
        std::string recorded;
        std::vector<std::string> lines; // logged in this order
    };
    // Revisions compare as numbers: "0150" equals 1.50 and is kept, while "150" is 15.0, above
    // 1.60, and is kept too. Force flashes a processor that is up to date, but not one whose
    // product is outside the target list. Trailing blanks of a product id are dropped before it is
    // recorded.
    const Case cases[] = {
        {"newer ROM",
         {{"Qev2460"}, "1.60", 0},
         {{"S1", "Qev2460 ", "1.50"}},
         true,
         "Qev2460 1.50 flash",
         {"Discovered: Nalvo7300c", "FW is applicable to 'Qev2460'", "Unit has ROM 1.50.",
          "Unit requires firmware update."}},
        {"same version by number",
         {{"Qev2460"}, "1.50", 0},
         {{"S1", "Qev2460", "0150"}},
         false,
         "Qev2460 0150 keep",
         {"The firmware is up to date."}},
        {"up to date but forced",
         {{"Qev2460"}, "2.14", 1},
         {{"S1", "Qev2460", "2.14"}},
         true,
         "Qev2460 2.14 flash",
         {"The firmware is up to date."}},
        {"three digits read as 15.0",
         {{"Qev2460"}, "1.60", 0},
         {{"S1", "Qev2460", "150"}},
         false,
         "Qev2460 150 keep",
         {}},
        {"not applicable",
         {{"Qev26"}, "1.60", 1},
         {{"S1", "Qev2460", "1.00"}},
         false,
         "",
         {"FW is not applicable to 'Qev2460'", "Unsupported device"}},
        {"no /t list", {{}, "1.60", 1}, {{"S1", "Qev2460", "1.00"}}, false, "", {"Unsupported device"}},
        {"missing attributes are skipped",
         {{"Qev2460"}, "1.60", 0},
         {{"S1", nullptr, "1.00"}, {"S2", "Qev2460", nullptr}, {"S3", "Qev2460", "1.00"}},
         true,
         "Qev2460 1.00 flash",
         {"  No product ID", "Inspecting SEP Information"}},
        {"a blank product id is no product id",
         {{"Qev2460"}, "1.60", 0},
         {{"S1", "                ", "1.00"}, {"S2", "Qev2460", "1.00"}},
         true,
         "Qev2460 1.00 flash",
         {"  No product ID", "Inspecting SEP Information"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TessikFlash &engine = engineWith(c.settings);
        // Capturing starts once the engine is set up, so the log holds the inspection's lines and
        // not the setup's.
        EngineTest::LogCapture log;
        const Inspection inspection = inspect(engine, c.seps);
        EXPECT_EQ(inspection.answer, c.answer);
        EXPECT_EQ(summary(inspection.enclosure), c.recorded);
        EXPECT_EQ(inspection.enclosure.needsFlash, c.answer);
        // The device list takes in the skipped and inapplicable processors as well, unlike the
        // enclosure, which records only those that were judged.
        EXPECT_EQ(static_cast<std::size_t>(inspection.seps.size()), c.seps.size());
        EXPECT_TRUE(logged(log, c.lines)) << testing::PrintToString(log.lines());
        EXPECT_TRUE(inspection.matched.empty());
        // Expected WWIDs are gathered in dual domain mode, which is off here.
        EXPECT_TRUE(engineState().expectedWwids.empty());
    }
}

TEST(SepInspection, TheBackplaneAdvisoryStopsTheFlash)
{
    struct Case {
        const char *name;
        Settings settings;
        std::vector<Sep> seps;
        std::vector<std::string> lines;
    };
    // The advisory goes by the lowest revision found against the ROM's version. In the last case
    // 1.55 alone would be a plain update to 1.60, but the 0.50 of a product outside the target
    // list brings the minimum below 1.49. The second case shows that force does not override the
    // advisory.
    const Case cases[] = {
        {"below 1.49 towards 2.14",
         {{"Qev2"}, "2.14", 0},
         {{"S1", "Qev22", "1.40"}},
         {"This enclosure requires a backplane replacement before updating the firmware",
          "to version 2.14.  To order a replacement backplane, contact Quarn support and",
          "order the appropriate CSR part number: 618203-017 for Qev22 or 613895-017 for", "Qev26.).",
          "Please refer to Customer Advisory c07724315 for additional information."}},
        {"above 1.49 towards 1.40",
         {{"Qev22"}, "1.40", 1},
         {{"S1", "Qev22", "1.60"}},
         {"This enclosure cannot run firmware version 1.40.", "Firmware version 2.14 or later should be used."}},
        {"an inapplicable processor lowers the minimum too",
         {{"Qev26"}, "1.60", 0},
         {{"S1", "Qev26", "1.55"}, {"S2", "Other", "0.50"}},
         {"This enclosure requires a backplane replacement before updating the firmware"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TessikFlash &engine = engineWith(c.settings);
        EngineTest::LogCapture log;
        const Inspection inspection = inspect(engine, c.seps);
        // The answer is what stops the flash; needsFlash stays true here, so a caller must not
        // take it alone as leave to flash.
        EXPECT_FALSE(inspection.answer);
        EXPECT_TRUE(inspection.enclosure.needsFlash) << "set before the advisory";
        EXPECT_TRUE(logged(log, c.lines)) << testing::PrintToString(log.lines());
    }
}

TEST(SepInspection, DualDomainTakesThePortHighestBoxFirstAndMatchesAcceptedIds)
{
    TessikFlash &engine = engineWith({{"Qev22"}, "2.14", 0});
    engine.setDualDomain(true);
    // After id, product and revision each row gives port, box and WWID. SEP-B sits on another
    // port, and the accepted id SEP-X belongs to no processor, so neither may show up in the
    // results for 2E.
    const Core::DevicePtr controller = EngineTest::controllerWith(
        {
            {"SEP-A", "Qev22", "2.10", "2E", "1", "WWID-A"},
            {"SEP-B", "Qev22", "2.14", "1I", "2", "WWID-B"},
            {"SEP-C", "Qev22", "2.10", "2E", "3", "WWID-C"},
            {"SEP-D", "Qev22", "2.10", "2E", "2", nullptr},
        },
        {"SEP-C", "SEP-X", "SEP-D"});
    EnclosureInfo enclosure;
    Core::DeviceList seps;
    std::vector<std::string> matched{"earlier"};

    EXPECT_TRUE(engine.inspectSeps(controller, enclosure, "2E", seps, matched));

    std::string order;
    for (const SEPInfo &info : enclosure.processors)
        order += info.activePathBox + "@" + info.activePathPort + " ";
    EXPECT_EQ(order, "3@2E 2@2E 1@2E ");
    // Matches are appended, so what the caller's list held before stays in front.
    EXPECT_EQ(matched, (std::vector<std::string>{"earlier", "SEP-C", "SEP-D"}));
    // The WWIDs follow the box order 3, 2, 1; SEP-D has none and leaves an empty entry, which
    // keeps the places of the others.
    EXPECT_EQ(engineState().expectedWwids, (std::vector<std::string>{"WWID-C", "", "WWID-A"}));
    EXPECT_EQ(engineState().currentOperation.get(), EngineTest::flashOperation().get());

    // A second port adds to the expected WWIDs; nothing empties them.
    EnclosureInfo other;
    // The processor on 1I already runs 2.14, so the answer is false, yet its entry still joins the
    // three from 2E.
    EXPECT_FALSE(engine.inspectSeps(controller, other, "1I", seps, matched));
    EXPECT_EQ(engineState().expectedWwids.size(), 4u);
}

TEST(SepInspection, DiscoveryModeNeverAnswersTrue)
{
    TessikFlash &engine = engineWith({{"Qev22"}, "2.14", 0});
    engineState().discoveryMode = true;
    engineState().flashingEnabled = false;
    const Inspection inspection = inspect(engine, {{"S1", "Qev22", "1.00"}});
    // The processor is still marked for flash, so discovery can report it, while both the answer
    // and the enclosure's needsFlash stay false.
    EXPECT_FALSE(inspection.answer);
    EXPECT_EQ(summary(inspection.enclosure), "Qev22 1.00 flash");
    EXPECT_FALSE(inspection.enclosure.needsFlash);
}

// A processor whose revision (of a "/t" product) or product id cannot be read keeps the run from
// knowing what the controller's processors of the product run; a blank product id counts only
// beside a processor of such a product.
TEST(SepInspection, FindsTheProcessorsWhoseIdentityCannotBeRead)
{
    struct Case {
        const char *name;
        std::vector<Sep> seps;
        std::vector<std::string> found; // unique ids, in tree order
    };
    // In the last case S1 counts because of S2, which comes later and has an unreadable revision
    // itself: the product id alone makes S2 a processor of the product, wherever it stands in the
    // tree. An unreadable revision of a product outside the target list is not reported.
    const Case cases[] = {
        {"all read", {{"S1", "Qev26", "2.10"}, {"S2", "W960", "1.20"}}, {}},
        {"no product id", {{"S1", "Qev26", "2.10"}, {"S2", nullptr, "2.10"}}, {"S2"}},
        {"an empty product id", {{"S1", "Qev26", "2.10"}, {"S2", "", "2.10"}}, {"S2"}},
        {"a blank product id", {{"S1", "Qev26", "2.10"}, {"S2", "                ", "2.10"}}, {"S2"}},
        {"a blank product id without a processor of the product", {{"S1", "W960", "1.20"}, {"S2", "   ", "2.10"}}, {}},
        {"no revision", {{"S1", "Qev26", nullptr}}, {"S1"}},
        {"a blank revision", {{"S1", "Qev26", "    "}}, {"S1"}},
        {"a revision that is not a number", {{"S1", "Qev26", "2.10"}, {"S2", "Qev26", "x.y"}}, {"S2"}},
        {"a revision that is not a number, of another product", {{"S1", "Qev26", "2.10"}, {"S2", "W960", "x.y"}}, {}},
        {"both", {{"S1", "   ", "2.10"}, {"S2", "Qev26", "x.y"}}, {"S1", "S2"}},
    };
    // One setup serves all cases, as the static search takes its products from the engine state
    // and each case brings its own controller.
    engineWith({{"Qev26"}, "2.14", 0});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> found;
        for (const Core::DevicePtr &sep : TessikFlash::unidentifiedProcessors(EngineTest::controllerWith(c.seps, {})))
            found.push_back(sep->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str());
        EXPECT_EQ(found, c.found);
    }
}

TEST(SepInspection, ApplicabilityIsAPrefixOfTheTargetList)
{
    struct Case {
        const char *productId;
        bool applicable;
    };
    // The target has to be the beginning of the product id, not the other way round: "Qev26 x"
    // starts with "Qev26", while "Qev2" is shorter than both targets and matches neither.
    const Case cases[] = {{"Qev22", true}, {"Qev26 x", true}, {"Qev2", false}, {"Zqev22", false}, {"", false}};
    TessikFlash &engine = engineWith({{"Qev22", "Qev26"}, "1", 0});
    EXPECT_EQ(TessikFlash::applicableProductsText(), "Qev22, Qev26");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.productId);
        EXPECT_EQ(engine.isApplicable(c.productId), c.applicable);
    }
    // A list holding one empty id differs from an empty list, under which no product is
    // applicable.
    engineState().targetList = {""};
    EXPECT_TRUE(engine.isApplicable("anything")) << "an empty id matches every product";
}

} // namespace
