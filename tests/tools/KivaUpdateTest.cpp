#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

namespace {

struct HostRun {
    int exitCode;
    std::string output; // standard output and standard error
};

bool has(const std::string &output, const std::string &line)
{
    return output.find(line) != std::string::npos;
}

// A user's machine: a state folder, a drive root and a package folder of its own.
class HostRuns : public testing::Test {
protected:
    HostRuns()
    {
        std::filesystem::create_directories(package());
        for (const auto &file : std::filesystem::directory_iterator(KIVA_STAGED_PACKAGE))
            std::filesystem::copy_file(file.path(), package() / file.path().filename());
    }

    std::filesystem::path package() const { return folder.path() / "package"; }
    std::filesystem::path stateFile() const { return folder.path() / "state" / "fleet-state.json"; }

    // The options go to the host as they are; the settings come from the environment.
    HostRun run(const std::string &options, const std::string &environment = "") const
    {
        const std::string command = "env KIVA_STATE_FILE='" + stateFile().string() + "' KIVA_DRIVE_ROOT='" +
                                    (folder.path() / "drives").string() + "' KIVA_PACKAGE_DIR='" + package().string() +
                                    "' " + environment + " '" + KIVA_UPDATE_PATH + "' " + options + " 2>&1";
        HostRun result{-1, {}};
        std::FILE *pipe = popen(command.c_str(), "r");
        std::array<char, 4096> chunk;
        for (std::size_t read; (read = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
            result.output.append(chunk.data(), read);
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    testsupport::ScratchFolder folder;
};

constexpr char update[] = "/i sample-sep-2.14.srec /t Qev26 /v 2.14";

TEST_F(HostRuns, UpdateTheDefaultFleetThenFindNothingToUpdate)
{
    const HostRun first = run(update);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(has(first.output, "Installed version:  2.10\n")) << first.output;
    EXPECT_TRUE(has(first.output, "Offered version:    2.14\n")) << first.output;
    EXPECT_TRUE(has(first.output, "Install status:     2 (the installed version is older)\n")) << first.output;
    EXPECT_TRUE(has(first.output, "The SEP flash operation succeeded.")) << first.output;
    EXPECT_TRUE(has(first.output, "Updated: the enclosure processors now run 2.14.\n")) << first.output;
    EXPECT_TRUE(std::filesystem::exists(stateFile()));

    const HostRun second = run(update);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(has(second.output, "Installed version:  2.14\n")) << second.output;
    EXPECT_TRUE(has(second.output, "Nothing to update: the installed version is the offered one.\n")) << second.output;
    EXPECT_FALSE(has(second.output, "SEP flash")) << second.output;
}

TEST_F(HostRuns, ExitCodesSayHowTheRunEnded)
{
    std::ofstream(folder.path() / "broken-fleet.json") << "{\"controllers\": [";
    std::ofstream(folder.path() / "foreign-state.json") << R"({"sepFirmware": {"ctl9/sep0": "1.00"}, "detached": []})";
    // A processor that expects binary chunks refuses the image's S-record text.
    std::ofstream(folder.path() / "refusing-fleet.json")
        << R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
              "slot": 1, "serialNumber": "SIMCTL001", "firmwareRevision": "2.50",
              "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10", "imageFormat": "binary"}]}]})";
    struct Case {
        const char *name;
        std::string options;
        std::string environment;
        int exitCode;
        const char *line;
    };
    const Case cases[] = {
        {"help", "/h", "", 0, "/i FILE      Set the ROM image file name (+)"},
        {"an empty option", "/i sample-sep-2.14.srec '' /t Qev26 /v 2.14", "", 2,
         "kiva-update: The firmware update options are not valid."},
        {"no version", "/i sample-sep-2.14.srec /t Qev26", "", 2, "/vROMVERSION is required for flashing"},
        {"a missing image", "/i missing.srec /t Qev26 /v 2.14", "", 2,
         "kiva-update: The ROM image or the discovery report file cannot be used"},
        {"an unreadable fleet file", update, "KIVA_FLEET_FILE='" + (folder.path() / "broken-fleet.json").string() + "'",
         2, "broken-fleet.json"},
        {"a processor that refuses the image", update,
         "KIVA_FLEET_FILE='" + (folder.path() / "refusing-fleet.json").string() + "' KIVA_STATE_FILE='" +
             (folder.path() / "refusing-state.json").string() + "'",
         1, "kiva-update: the update failed"},
        {"a state file of another fleet", update,
         "KIVA_STATE_FILE='" + (folder.path() / "foreign-state.json").string() + "'", 2, "no device ctl9/sep0"},
        {"a product that is not there", "/i sample-sep-2.14.srec /t Qev22 /v 2.14", "", 0,
         "Nothing to update: no device to update."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun result = run(c.options, c.environment);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE(has(result.output, c.line)) << result.output;
        EXPECT_FALSE(has(result.output, "Updated:")) << result.output;
    }
}

TEST_F(HostRuns, WriteTheDiscoveryReportWithoutFlashing)
{
    const HostRun result = run(std::string("/d report.xml ") + update);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(has(result.output, "The discovery report is written.\n")) << result.output;
    const std::filesystem::path report = package() / "report.xml";
    ASSERT_TRUE(std::filesystem::exists(report)) << result.output;
    EXPECT_EQ(std::system(("xmllint --noout '" + report.string() + "'").c_str()), 0);
    std::ifstream file(report);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(has(text, "<fw_item")) << text;

    // Nothing was flashed: the next run still finds the older firmware.
    EXPECT_TRUE(has(run(update).output, "Install status:     2 (the installed version is older)\n"));
}

} // namespace
