/*
 * Checks the engine's text helpers and its reading of a ROM image. The text tests run tables of
 * inputs through functions that need no engine, one of them against a captured log. The ROM tests
 * share a fixture with a temporary drive root, a fresh engine and a log capture, and compare the
 * return code, the console text, the log and the image held in the engine's state.
 */
#include "EngineTestSupport.h"

#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineText.h"

#include "platform/files/FilesControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

TEST(EngineText, StripPrefixSaysWhetherItFoundThePrefix)
{
    struct Case {
        const char *text;
        const char *prefix;
        const char *rest;
        bool found;
    };
    // The third case has a prefix longer than the text. When the prefix is not found, the text
    // must come back unchanged.
    const Case cases[] = {
        {"ATTR_NAME_SLOT", "ATTR_NAME_", "SLOT", true},
        {"ATTR_NAME_SLOT", "ATTR_VALUE_", "ATTR_NAME_SLOT", false},
        {"ATTR", "ATTR_NAME_", "ATTR", false},
        {"", "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected answer, so the check fails if stripPrefix leaves
        // the flag unwritten in either outcome.
        bool found = !c.found;
        EXPECT_EQ(stripPrefix(c.text, c.prefix, &found), c.rest);
        EXPECT_EQ(found, c.found);
    }
}

TEST(EngineText, TrimSpacesTrimsBlanksOnly)
{
    struct Case {
        const char *text;
        const char *trimmed;
    };
    // A tab at the end stays, and so do the two blanks inside "716 SAS  x"; only blanks at the
    // ends go.
    const Case cases[] = {
        {"   ", ""}, {"", ""}, {"  Qev22   ", "Qev22"}, {"Qev22\t", "Qev22\t"}, {"716 SAS  x", "716 SAS  x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TessikFlash::trimSpaces(c.text), c.trimmed);
    }
}

TEST(EngineText, AttributesAreLoggedReadably)
{
    EngineTest::LogCapture log;
    TessikFlash::logAttributeValue("ATTR_NAME_BACKGROUND_ACTIVITY_STATE",
                                   "ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE");
    TessikFlash::logAttributeValue("ATTR_NAME_SLOT", "3");
    // This controller has a unique id but no port, which gives both loggers a missing attribute.
    const Core::DevicePtr controller = EngineTest::controllerWith({}, {});
    TessikFlash::logAttribute(controller, "ATTR_NAME_PORT");
    logDeviceAttribute(controller, "ATTR_NAME_UNIQUE_ID");
    logDeviceAttribute(controller, "ATTR_NAME_PORT");
    // Name prefixes go and underscores become blanks; the value also loses the attribute's own
    // name, which leaves DISABLE. For the missing port logAttribute writes two lines, the failure
    // and an empty value, while logDeviceAttribute writes one. Comparing the whole list also
    // demands that building the tree logs nothing.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "   BACKGROUND ACTIVITY STATE = DISABLE",
                               "   SLOT = 3",
                               "Failed to find attribute ATTR_NAME_PORT",
                               "   PORT = ",
                               "UNIQUE ID = CTL",
                               "Attribute ATTR_NAME_PORT: not available",
                           }));
}

TEST(EngineText, ModelNamesOfKnownEnclosures)
{
    struct Case {
        const char *productId;
        const char *name;
    };
    // Qev2460 is recognised in the middle of a longer id too. "717 SAS" is matched only with its
    // trailing blank; without it the id comes back as it is, like the unknown Qev22.
    const Case cases[] = {
        {"Qev2460", "Nalvo7300c"}, {"MSA Qev2460 G2", "Nalvo7300c"}, {"716 SAS Box", "Z7160"},
        {"717 SAS ", "Z7170"},     {"717 SAS", "717 SAS"},           {"Qev22", "Qev22"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.productId);
        EXPECT_EQ(TessikFlash::enclosureModelName(c.productId), c.name);
    }
}

class RomImage : public testing::Test {
protected:
    void SetUp() override
    {
        engine = &EngineTest::freshEngine();
        // Tests below compare the error text on standard output, so the engine must not be silent.
        engine->setSilent(false);
        // After the engine: the one it replaces points the logger at standard output as it goes.
        log.emplace();
    }
    std::string write(const char *name, const std::string &bytes)
    {
        // Writes below the folder that stands for drive C and returns the Windows form: rom.bin
        // lands in C/roms under the root and comes back as C:\roms\rom.bin.
        std::filesystem::create_directories(root.path() + "/C/roms");
        std::ofstream(root.path() + "/C/roms/" + name, std::ios::binary) << bytes;
        return std::string("C:\\roms\\") + name;
    }

    files::control::TemporaryDriveRoot root;
    TessikFlash *engine = nullptr;
    std::optional<EngineTest::LogCapture> log;
};

TEST_F(RomImage, IsReadWholeFromTheMappedPath)
{
    // The length is given because the text holds a zero byte: without it the string would end
    // after "S0", and the test would not show that all 10 bytes are read.
    const std::string image("S0\0\x01\xff rest", 10);
    EXPECT_EQ(engine->readRomImage(write("rom.bin", image)), 0);
    EXPECT_EQ(std::string(engineState().romImage.begin(), engineState().romImage.end()), image);
    EXPECT_TRUE(log->has("ROM is 10 bytes"));
    EXPECT_TRUE(log->has("ROM Image was 10 bytes from disk"));
}

TEST_F(RomImage, AnEmptyFileIsAnEmptyImage)
{
    // Old bytes are put in first, to show that a read replaces the image and does not append to
    // it.
    engineState().romImage = {1, 2, 3};
    EXPECT_EQ(engine->readRomImage(write("empty.bin", "")), 0);
    EXPECT_TRUE(engineState().romImage.empty());
    EXPECT_TRUE(log->has("ROM is 0 bytes"));
    EXPECT_TRUE(log->has("ROM Image was 0 bytes from disk"));
}

TEST_F(RomImage, AMissingFileIsNotUsableAndLeavesTheImage)
{
    // These bytes must still be there afterwards, which shows that a failed open does not clear
    // the image.
    engineState().romImage = {1, 2, 3};
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->readRomImage("C:\\roms\\missing.bin"), 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: ROM image file \"C:\\roms\\missing.bin\" could not be opened\n");
    EXPECT_EQ(engineState().romImage, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(log->has("Unable to open ROM image C:\\roms\\missing.bin - No such file or directory"));
}

// Only a regular file is read: a folder gives nothing, and a device would give bytes without end or
// make the read wait (the host holds its state lock meanwhile).
TEST_F(RomImage, OnlyARegularFileIsAnImage)
{
    // The folder has a name like an image file, so only a look at the file's type can refuse it.
    std::filesystem::create_directories(root.path() + "/C/roms/folder.bin");
    struct Case {
        const char *name;
        std::string file;
    };
    const Case cases[] = {
        {"a folder", "C:\\roms\\folder.bin"},
        {"a device", "/dev/zero"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Filled again for each case, so that a failure in one does not carry over into the next.
        engineState().romImage = {1, 2, 3};
        testing::internal::CaptureStdout();
        EXPECT_EQ(engine->readRomImage(c.file), 7);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error: ROM image file \"" + c.file + "\" is not a regular file\n");
        // The log grows over both cases, but each line names its own path, so the first case's
        // line cannot satisfy the second.
        EXPECT_TRUE(log->has("Unusable ROM image " + c.file + ": not a regular file"))
            << testing::PrintToString(log->lines());
        EXPECT_EQ(engineState().romImage, (std::vector<std::uint8_t>{1, 2, 3})) << "nothing was read";
    }
}

} // namespace
