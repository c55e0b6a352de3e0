#include "EngineTestSupport.h"

#include "src/Tessik/DiscoveryReport.h"
#include "src/Tessik/EngineState.h"

#include "platform/files/FilesControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

using EngineTest::readFile;
using EngineTest::splitLines;

class DiscoveryReport : public testing::Test {
protected:
    TessikFlash &discoveryEngine(const std::vector<std::string> &options)
    {
        TessikFlash &engine = EngineTest::freshEngine();
        EXPECT_TRUE(EngineTest::parse(engine, options));
        // After the engine: the one it replaces points the logger at standard output as it goes.
        log.emplace();
        return engine;
    }
    std::string reportPath() const { return root.path() + "/C/report.xml"; }

    files::control::TemporaryDriveRoot root;
    std::optional<EngineTest::LogCapture> log;
};

bool wellFormed(const std::string &path)
{
    const std::string command = "xmllint --noout '" + path + "'";
    return std::system(command.c_str()) == 0;
}

TEST_F(DiscoveryReport, ListsEachApplicableProcessorAsTheGoldenFileShows)
{
    TessikFlash &engine = discoveryEngine({"/d", "C:\\report.xml", "/t", "Qev22", "/t", "Q&<", "/v", "1.50"});
    const Core::DevicePtr controller = EngineTest::controllerWith(
        {
            {"S1", "Qev22", "1.50"},
            {"S2", "Qev22", "1.60"},
            {"S3", "Qev22", "0140"},
            {"S4", "Q&<\"'>", "2.00"},
            {"S5", "Other", "1.00"},
        },
        {});
    ASSERT_TRUE(openDiscoveryReport());
    EnclosureInfo enclosure;
    Core::DeviceList seps;
    std::vector<std::string> matched;
    EXPECT_FALSE(engine.inspectSeps(controller, enclosure, "", seps, matched));
    closeDiscoveryReport();

    const std::string golden =
        readFile(std::string(std::getenv("KIVA_SOURCE_DIR")) + "/tests/src/Tessik/golden/discovery-report.xml");
    EXPECT_EQ(readFile(reportPath()), golden);
    EXPECT_TRUE(wellFormed(reportPath()));
    EXPECT_TRUE(log->has("Writing Discovery XML to C:\\report.xml"));
    EXPECT_FALSE(engineState().reportOpen);
}

TEST_F(DiscoveryReport, TheHeadNamesTheTargetsAndTheVersionWhenGiven)
{
    struct Case {
        const char *name;
        std::vector<std::string> options;
        std::vector<std::string> head;
    };
    const Case cases[] = {
        {"no targets, no version",
         {"/d", "C:\\report.xml"},
         {"<alt_name value=\"ROM Flash for Quarn Storage enclosure firmware\"/>",
          "<takes_effect value=\"deferred\"/>"}},
        {"two targets and a version",
         {"/d", "C:\\report.xml", "/t", "Qev22", "/t", "Qev26", "/v", "2.14"},
         {"<alt_name value=\"ROM Flash for Qev22, Qev26 enclosure firmware\"/>", "<version value=\"2.14\" />",
          "<takes_effect value=\"deferred\"/>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoveryEngine(c.options);
        ASSERT_TRUE(openDiscoveryReport());
        EXPECT_TRUE(closeDiscoveryReport());
        const std::vector<std::string> lines = splitLines(readFile(reportPath()));
        ASSERT_EQ(lines.size(), 6 + c.head.size());
        EXPECT_EQ(lines[2], "<type value=\"Qev\"/>");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end() - 3), c.head);
        EXPECT_EQ(lines.back(), "</quarn_rom_discovery>");
        EXPECT_TRUE(wellFormed(reportPath()));
    }
}

TEST_F(DiscoveryReport, AReportThatCannotBeOpenedIsNotUsable)
{
    TessikFlash &engine = discoveryEngine({"/d", "C:\\missing\\report.xml"});
    EXPECT_FALSE(openDiscoveryReport());
    EXPECT_EQ(engine.getStatus(), 7);
    const std::vector<std::string> lines = log->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Failed to open XML output file C:\\missing\\report.xml - No such file or directory");
    EXPECT_EQ(lines[1].rfind("Quarn Storage Enclosure ROM Flash: Configuration error: ", 0), 0u);
    EXPECT_EQ(discoveryPrintf("<devices>\n"), 1) << "nothing is written, in discovery mode";
}

TEST_F(DiscoveryReport, NothingIsWrittenOutsideDiscoveryMode)
{
    EngineTest::freshEngine();
    engineState().reportOpen = true;
    EXPECT_EQ(discoveryPrintf("<devices>\n"), 0);
    EXPECT_EQ(engineState().reportText, "");
    engineState().reportOpen = false;
}

// A reader finds the earlier report until the new one is whole, then the new one; no other file is
// left beside it.
TEST_F(DiscoveryReport, TheNamedFileIsReplacedOnlyByTheWholeReport)
{
    std::filesystem::create_directories(root.path() + "/C");
    std::ofstream(reportPath()) << "the earlier report";
    discoveryEngine({"/d", "C:\\report.xml", "/t", "Qev22", "/v", "1.50"});
    ASSERT_TRUE(openDiscoveryReport());
    writeReportDevice("Qev22", REPORT_TYPE_SEP, "1.40", 1.40f, 1.50f);
    EXPECT_EQ(readFile(reportPath()), "the earlier report");
    EXPECT_TRUE(closeDiscoveryReport());

    EXPECT_TRUE(wellFormed(reportPath()));
    EXPECT_NE(readFile(reportPath()).find("<action value=\"upgrade\"/>"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path() + "/C"), {}), 1);
}

// A write or a close that fails leaves the run without a report, and says so once; a session that
// ends without Install writes nothing.
TEST_F(DiscoveryReport, AReportThatIsNotWrittenOutIsNotCalledWritten)
{
    discoveryEngine({"/d", "/dev/full"});
    ASSERT_TRUE(openDiscoveryReport()) << "a device is written in place";
    EXPECT_FALSE(closeDiscoveryReport());
    EXPECT_TRUE(log->has("Failed to write XML output file /dev/full - No space left on device"))
        << testing::PrintToString(log->lines());

    std::filesystem::create_directories(root.path() + "/C/gone");
    discoveryEngine({"/d", "C:\\gone\\report.xml"});
    ASSERT_TRUE(openDiscoveryReport());
    std::filesystem::remove(root.path() + "/C/gone");
    EXPECT_FALSE(closeDiscoveryReport());
    const std::vector<std::string> lines = log->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &line) {
                                return line.rfind("Failed to write XML output file C:\\gone\\report.xml - ", 0) == 0;
                            }),
              1)
        << testing::PrintToString(lines);

    TessikFlash &engine = discoveryEngine({"/d", "C:\\report.xml"});
    ASSERT_TRUE(openDiscoveryReport());
    engine.reset();
    EXPECT_FALSE(closeDiscoveryReport());
    EXPECT_FALSE(std::filesystem::exists(reportPath()));
}

} // namespace
