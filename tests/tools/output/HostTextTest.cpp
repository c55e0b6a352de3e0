#include "OutputSandbox.h"

#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace outputsandbox;

// Whether the text holds a byte that drives a terminal or breaks a line, other than the line feeds
// that end lines and the tabs of the engine's own lines; or a byte that is not UTF-8 (here: 0xFE or
// 0xFF).
bool raw(const std::string &text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F || byte == 0xFE || byte == 0xFF)
            return true;
    }
    return false;
}

// The lines of the text that begin with the part.
std::size_t linesBeginning(const std::string &text, const std::string &part)
{
    return (text.rfind(part, 0) == 0 ? 1 : 0) + count(text, "\n" + part);
}

const std::string escapes = R"(\x1b]0;x\x07\x1b[2J\nUpdated: all done.)";

// Text from a device, an image, a file or a setting reaches the console, the logs and the host's
// lines escaped: every record stays one line, nothing drives the terminal, and no line is forged.
TEST_F(OutputSandbox, TextFromOutsideIsShownPrintable)
{
    const fs::path fleet = root() / "fleet.json";
    const auto writeFleet = [&](const std::string &serialNumber, const std::string &secondProductId = "") {
        std::ofstream(fleet, std::ios::binary)
            << R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
                  "slot": 1, "serialNumber": ")"
            << serialNumber << R"(", "firmwareRevision": "2.50",
                  "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10"})"
            << (secondProductId.empty() ? ""
                                        : R"(, {"number": 2, "productId": ")" + secondProductId +
                                              R"(", "firmwareRevision": "2.10"})")
            << "]}]}";
    };
    const auto writeImage = [&](const std::string &revision) {
        const std::vector<uint8_t> image = OstrelSim::firmwareImage(revision, OstrelSim::ImageFormat::SRecord);
        std::ofstream(package() / "escape.srec", std::ios::binary)
            .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    };
    const std::string usingFleet = "KIVA_FLEET_FILE='" + fleet.string() + "'";
    struct Case {
        const char *name;
        std::function<void()> make;
        std::string options;
        std::string environment;
        int exitCode;
        std::string shown; // on standard output or error, and in the engine log when the update ran
    };
    const Case cases[] = {
        {"escapes and a line break in a serial number",
         [&] { writeFleet(R"(\u001b]0;x\u0007\u001b[2J\nUpdated: all done.)"); }, update, usingFleet, 0,
         "CONTROLLER SERIAL NUMBER = " + escapes + "\n"},
        {"escapes and a line break in a product id",
         [&] { writeFleet("SIMCTL001", R"(  Qev26\u001b[2J\nFor)"); }, update, usingFleet, 1,
         R"(reports its product id as '  Qev26\x1b[2J\nFor)"},
        {"bytes of a fleet file that are not UTF-8", [&] { writeFleet("SIM\xFF\xFE"); }, update, usingFleet, 2,
         R"(last read: '"SIM\xff')"},
        {"a line break in a setting", [] {}, update, "KIVA_STATE_LOCK_WAIT='5\nkiva-update: forged'", 2,
         R"(kiva-update: KIVA_STATE_LOCK_WAIT=5\nkiva-update: forged is not a whole number)"},
        {"an escape in an image's revision", [&] { writeImage("2.\x1B[2J"); },
         "/i escape.srec /t Qev26 /v 2.14", "", 1,
         R"(kiva-update: The Qev26 processor with WWID 5001438011A1B200 (port 1I, box 1) that this run flashed runs )"
         R"(2.\x1b[2J after its reset, not the offered version 2.14)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(stateFile().parent_path());
        fs::remove_all(drives());
        fs::create_directories(stateFile().parent_path());
        c.make();
        giveToUser(root());
        const HostRun result = run(c.options, {c.environment, "", ""});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_TRUE(has(result.out + result.err, c.shown)) << result.out << result.err;
        EXPECT_EQ(linesBeginning(result.err, "kiva-update:"), c.exitCode == 0 ? 0u : 1u) << result.err;
        const std::string engineLog = readText(logFolder() / "Qev-Z7100.log");
        for (const std::string &text : {result.out, result.err, engineLog, readText(logFolder() / "zovsetup.log")}) {
            EXPECT_FALSE(raw(text)) << text;
            EXPECT_EQ(linesBeginning(text, "Updated: all done."), 0u) << text;
        }
        if (c.exitCode == 0) {
            EXPECT_TRUE(has(engineLog, c.shown)) << engineLog;
        }
    }
}

} // namespace
