#include "platform/ostrel/include/ostrel_sim.h"
#include "tests/support/HeldStateLock.h"
#include "tests/support/scratch/ScratchFolder.h"
#include "tests/support/source/SourceFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct HostRun {
    int exitCode;
    std::string output; // standard output and standard error
};

bool has(const std::string &output, const std::string &line)
{
    return output.find(line) != std::string::npos;
}

// The names in the folder that begin with the prefix, in order.
std::vector<std::string> namesBeginningWith(const std::filesystem::path &folder, const std::string &prefix)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A user's machine: a home, a state folder, a drive root and a package folder of its own; the host
// starts in the machine's folder.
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

    // The options go to the host as they are; the settings come from the environment (an empty
    // value leaves a setting unset). The launcher comes before the host's environment: a shell
    // command ending in ';' or a command that runs the rest.
    HostRun run(const std::string &options, const std::string &environment = "", const std::string &launcher = "") const
    {
        return finish(start(options, environment, launcher));
    }
    // A host started and left running, its output gathered by `finish`.
    // Nothing of the user's own folders is read or written, and the host starts in the machine's
    // folder. A host that hangs is stopped, so that a case fails rather than the whole program.
    std::FILE *start(const std::string &options, const std::string &environment = "",
                     const std::string &launcher = "") const
    {
        const std::string command =
            "cd '" + folder.path().string() + "' && " + launcher + " timeout -s KILL 120 env HOME='" +
            (folder.path() / "home").string() + "' XDG_STATE_HOME='" + (folder.path() / "xdg-state").string() +
            "' KIVA_HEALTH_FILE= KIVA_FLEET_FILE= KIVA_STATE_LOCK_WAIT= KIVA_STATE_FILE='" + stateFile().string() +
            "' KIVA_DRIVE_ROOT='" + (folder.path() / "drives").string() + "' KIVA_PACKAGE_DIR='" + package().string() +
            "' " + environment + " '" + KIVA_UPDATE_PATH + "' " + options + " 2>&1";
        return popen(command.c_str(), "r");
    }
    // The state file's text; empty when there is none.
    std::string state() const { return readText(stateFile()); }
    static std::string readText(const std::filesystem::path &path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void writeImage(const std::string &name, const std::string &revision, OstrelSim::ImageFormat format) const
    {
        const std::vector<uint8_t> image = OstrelSim::firmwareImage(revision, format);
        std::ofstream(package() / name, std::ios::binary)
            .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    static HostRun finish(std::FILE *pipe)
    {
        HostRun result{-1, {}};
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

std::size_t count(const std::string &output, const std::string &text)
{
    std::size_t found = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++found;
    return found;
}

// The revisions that a state file keeps for the processors, by device name; none when it holds no state.
std::map<std::string, std::string> savedRevisions(const std::filesystem::path &stateFile)
{
    std::ifstream file(stateFile);
    const nlohmann::json state = nlohmann::json::parse(file, nullptr, false);
    if (!state.is_object() || !state.contains("sepFirmware"))
        return {};
    return state["sepFirmware"].get<std::map<std::string, std::string>>();
}

// The built-in fleet after the update: both Qev26 processors of ctl0 run 2.14, the storage system's
// processor is untouched.
const std::map<std::string, std::string> updated = {
    {"box0/enc0/sep0", "3.00"}, {"ctl0/enc0/sep0", "2.14"}, {"ctl0/enc1/sep0", "2.14"}};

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
    std::ofstream(package() / "empty.srec").flush();
    std::ofstream(package() / "garbage.srec") << "this is no firmware image\n";
    // Sparse: it takes no room.
    std::ofstream(package() / "huge.srec").flush();
    std::filesystem::resize_file(package() / "huge.srec", std::uintmax_t(64) << 30);
    std::ofstream(folder.path() / "foreign-state.json") << R"({"sepFirmware": {"ctl9/sep0": "1.00"}, "detached": []})";
    // Nested deep where a revision belongs: refused, though a walk on the stack would not survive it.
    std::ofstream(folder.path() / "deep-state.json")
        << R"({"sepFirmware": {"ctl0/enc0/sep0": )" << std::string(100000, '[') << std::string(100000, ']') << "}}";
    // A processor that expects binary chunks refuses the image's S-record text.
    std::ofstream(folder.path() / "refusing-fleet.json")
        << R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
              "slot": 1, "serialNumber": "SIMCTL001", "firmwareRevision": "2.50",
              "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10", "imageFormat": "binary"}]}]})";
    // Beside it, one at a newer version that refuses the image too: the lowest version is now the
    // offered one, which not every processor runs.
    std::ofstream(folder.path() / "refusing-newer-fleet.json")
        << R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
              "slot": 1, "serialNumber": "SIMCTL001", "firmwareRevision": "2.50",
              "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10"},
                       {"number": 2, "productId": "Qev26", "firmwareRevision": "2.20", "imageFormat": "binary"}]}]})";
    struct Case {
        const char *name;
        std::string options;
        std::string environment;
        int exitCode;
        std::string line;
    };
    const Case cases[] = {
        {"help", "/h", "", 0, "/i FILE      Set the ROM image file name (+)"},
        {"an empty option", "/i sample-sep-2.14.srec '' /t Qev26 /v 2.14", "", 2,
         "kiva-update: Option \"\" is not valid. The firmware update options are not valid."},
        {"no version", "/i sample-sep-2.14.srec /t Qev26", "", 2, "/vROMVERSION is required for flashing"},
        {"a missing image", "/i missing.srec /t Qev26 /v 2.14", "", 2,
         "kiva-update: The ROM image " + (package() / "missing.srec").string() +
             " cannot be used: No such file or directory\n"},
        {"an unreadable fleet file", update, "KIVA_FLEET_FILE='" + (folder.path() / "broken-fleet.json").string() + "'",
         2, "broken-fleet.json"},
        {"a processor that refuses the image", update,
         "KIVA_FLEET_FILE='" + (folder.path() / "refusing-fleet.json").string() + "' KIVA_STATE_FILE='" +
             (folder.path() / "refusing-state.json").string() + "'",
         1,
         "kiva-update: the update failed: not every processor runs the offered version 2.14 (one or more still run "
         "2.10); see the log above\n"},
        {"a processor updated beside a newer one that refuses the image", update,
         "KIVA_FLEET_FILE='" + (folder.path() / "refusing-newer-fleet.json").string() + "' KIVA_STATE_FILE='" +
             (folder.path() / "refusing-newer-state.json").string() + "'",
         1,
         "kiva-update: the update failed: not every processor runs the offered version 2.14 (one or more run "
         "another version); see the log above\n"},
        {"a state file of another fleet", update,
         "KIVA_STATE_FILE='" + (folder.path() / "foreign-state.json").string() + "'", 2, "no device ctl9/sep0"},
        {"a state file nested a hundred thousand deep", update,
         "KIVA_STATE_FILE='" + (folder.path() / "deep-state.json").string() + "'", 2,
         "kiva-update: " + (folder.path() / "deep-state.json").string() +
             ": sepFirmware.ctl0/enc0/sep0: expected a text\n"},
        {"a product that is not there", "/i sample-sep-2.14.srec /t Qev22 /v 2.14", "", 0,
         "Nothing to update: no device to update."},
        {"an empty image", "/i empty.srec /t Qev26 /v 2.14", "", 2,
         "The ROM image was refused before anything was sent"},
        {"an image larger than any processor takes", "/i huge.srec /t Qev26 /v 2.14", "", 2,
         "Error: ROM image file \"huge.srec\" is larger than the 16 MiB that the enclosure processors take"},
        {"an image that the flash refuses", "/i garbage.srec /t Qev26 /v 2.14", "", 2,
         "The ROM image was refused before anything was sent"},
        {"an image that is a device", "/i /dev/zero /t Qev26 /v 2.14", "", 2,
         "Error: ROM image file \"/dev/zero\" is not a regular file"},
        {"a state file that never ends", update, "KIVA_STATE_FILE=/dev/zero", 2,
         "kiva-update: the state file /dev/zero is not a regular file"},
        {"a state path below a file", update,
         "KIVA_STATE_FILE='" + (folder.path() / "broken-fleet.json" / "state.json").string() + "'", 2,
         "/broken-fleet.json is not a folder\n"},
        {"a state path where no file can be made", update, "KIVA_STATE_FILE=/proc/kiva-state.json", 2,
         "kiva-update: the state"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun result = run(c.options, c.environment);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE(has(result.output, c.line)) << result.output;
        EXPECT_FALSE(has(result.output, "Updated:")) << result.output;
        EXPECT_FALSE(has(result.output, "The SEP flash operation succeeded.")) << result.output;
    }
}

// Install status 7 is printed as the other statuses are, with why, before the host's one line
// that says the same and exits 2; no other property is read, since reading them would discover.
TEST_F(HostRuns, InstallStatusSevenIsPrintedWithWhy)
{
    struct Case {
        const char *options;
        std::string why;
    };
    const std::string image = "The ROM image " + (package() / "").string();
    const Case cases[] = {
        {"/i missing.srec /t Qev26 /v 2.14", image + "missing.srec cannot be used: No such file or directory"},
        {"/i . /t Qev26 /v 2.14", image + ". cannot be used: it is a folder"},
        {"/i /dev/null /t Qev26 /v 2.14", "The ROM image /dev/null cannot be used: it is a device"},
        {"/z", "/iROMFILE is required for flashing. The firmware update options are not valid. Run with /h to see them."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        const HostRun result = run(c.options);
        EXPECT_EQ(result.exitCode, 2) << result.output;
        const std::size_t status = result.output.find("Install status:     7 (cannot be installed): " + c.why + "\n");
        EXPECT_NE(status, std::string::npos) << result.output;
        EXPECT_LT(status, result.output.find("kiva-update: " + c.why + "\n")) << result.output;
        EXPECT_EQ(count(result.output, "kiva-update:"), 1u) << result.output;
        EXPECT_FALSE(has(result.output, "Installed version:")) << result.output;
    }
}

// A package file that cannot be read is named, and nothing is discovered or flashed. One past the
// package files' bound is refused before it is read, sparse (no room taken on the disk) or not.
TEST_F(HostRuns, AnUnreadablePackageFileIsNamed)
{
    const std::string original = readText(package() / "install.xml");
    const std::string head = "<zov_install><!--";
    const std::string tail = "--></zov_install>";
    const std::size_t bound = std::size_t(64) << 20;
    struct Case {
        const char *name;
        std::string text;
        std::uintmax_t size; // grown to this size with zero bytes when larger than the text
    };
    const Case cases[] = {
        {"not well-formed", "<zov_install><unclosed></zov_install>", 0},
        {"a document, then a gibibyte of zeros", original, std::uintmax_t(1) << 30},
        {"a well-formed document one byte past the bound",
         head + std::string(bound + 1 - head.size() - tail.size(), ' ') + tail, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(package() / "install.xml", std::ios::binary | std::ios::trunc) << c.text;
        if (c.size > c.text.size())
            std::filesystem::resize_file(package() / "install.xml", c.size);
        const HostRun result = run(update);
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_TRUE(has(result.output, "kiva-update: The package file install.xml cannot be read")) << result.output;
        EXPECT_FALSE(has(result.output, "SEP flash")) << result.output;
    }
}

// A version that is not one would compare as some number all the same: the run is refused before
// anything is discovered or flashed.
TEST_F(HostRuns, AVersionThatIsNotOneIsRefused)
{
    for (const char *version : {"abc", "-1", "v2.14", "2,14", "nan", "1e40"}) {
        SCOPED_TRACE(version);
        const HostRun result = run(std::string("/i sample-sep-2.14.srec /t Qev26 /v ") + version);
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_TRUE(has(result.output, std::string("/v") + version + " is not a version")) << result.output;
        EXPECT_TRUE(has(result.output, std::string("kiva-update: /v") + version +
                                           " is not a version: digits with at most one point. The firmware update "
                                           "options are not valid.")) << result.output;
        EXPECT_FALSE(has(result.output, "Installed version:")) << result.output;
    }
}

// "Updated" only when the processors run the offered version afterwards; otherwise the run fails
// and names both versions, and no line carries an empty version.
TEST_F(HostRuns, TheOutcomeSaysWhatTheProcessorsRunAfterTheRun)
{
    writeImage("older.srec", "2.08", OstrelSim::ImageFormat::SRecord);

    const HostRun mislabelled = run("/i older.srec /t Qev26 /v 2.14");
    EXPECT_EQ(mislabelled.exitCode, 1) << mislabelled.output;
    // Each processor that the run flashed is named with what it runs; the line names the first.
    EXPECT_TRUE(has(mislabelled.output, "kiva-update: The Qev26 processor with WWID 5001438011A1B200 (port 1I, box 1) "
                                        "that this run flashed runs 2.08 after its reset, not the offered version "
                                        "2.14 (and 1 more: see the engine log)\n"))
        << mislabelled.output;
    EXPECT_FALSE(has(mislabelled.output, "Updated:")) << mislabelled.output;
}

// "/q" asks for the list of devices only: whatever the other options and the versions, the run shows
// the enclosure processors that it found and flashes nothing, and the machine's state stays as it was.
TEST_F(HostRuns, AListingRunFlashesNothing)
{
    const char *const found[] = {"Enclosure processors found:\n",
                                 "  storage system Nalvo7300c: QEV2410s SEP (SS:SIMBOX0001,S:256), firmware 3.00\n",
                                 "  KOLVISH in slot 1: Qev26 (port 1I, box 1), firmware ",
                                 "  KOLVISH in slot 1: Qev26 (port 1E, box 2), firmware "};
    const std::string listed = "Nothing to update: /q asks only for the list of devices, so nothing is flashed.\n";
    for (const char *options : {"/q", "/q /f", "/e /q /g"}) {
        SCOPED_TRACE(options);
        const HostRun listing = run(options + std::string(" ") + update);
        EXPECT_EQ(listing.exitCode, 0) << listing.output;
        for (const char *line : found)
            EXPECT_TRUE(has(listing.output, line)) << line << listing.output;
        EXPECT_EQ(count(listing.output, "firmware 2.10\n"), 2u) << listing.output;
        EXPECT_TRUE(has(listing.output, "Install status:     2 (the installed version is older)\n")) << listing.output;
        EXPECT_TRUE(has(listing.output, listed)) << listing.output;
        EXPECT_FALSE(has(listing.output, "SEP flash")) << listing.output;
        EXPECT_FALSE(has(listing.output, "Updated:")) << listing.output;
        EXPECT_FALSE(has(listing.output, "kiva-update:")) << listing.output;
        EXPECT_FALSE(std::filesystem::exists(stateFile())) << state();
    }

    // After the update, the listing shows what the processors run, up to date as they are, and still
    // changes nothing: with or without an option that would flash them again.
    ASSERT_TRUE(has(run(update).output, "Updated: the enclosure processors now run 2.14.\n"));
    const std::string flashed = state();
    for (const char *options : {"/q ", "/q /f "}) {
        SCOPED_TRACE(options);
        const HostRun again = run(options + std::string(update));
        EXPECT_EQ(again.exitCode, 0) << again.output;
        EXPECT_EQ(count(again.output, "firmware 2.14\n"), 2u) << again.output;
        EXPECT_TRUE(has(again.output, "Installed version:  2.14\n")) << again.output;
        EXPECT_TRUE(has(again.output, "Install status:     1 (the installed version is the offered one)\n"))
            << again.output;
        EXPECT_TRUE(has(again.output, listed)) << again.output;
        EXPECT_FALSE(has(again.output, "SEP flash")) << again.output;
        EXPECT_EQ(state(), flashed);
    }
}

// A dual-domain processor that answers behind the other port after its reset (the cabling failed
// over) is found by its WWID: at the offered version the run has updated it, as a single-domain
// processor found again at another number or in another enclosure.
TEST_F(HostRuns, ADualDomainProcessorBackBehindTheOtherPortIsUpdated)
{
    nlohmann::json fleet = nlohmann::json::parse(
        readText(testsupport::sourceFolder() + "/tests/src/component/sweep/dual-domain-fleet.json"));
    // ctl0/sep0 goes from port 1E to 2E, ctl0/sep4 from 2E to 1E.
    fleet["controllers"][0]["seps"][0]["activePathAfterReset"] = 1;
    fleet["controllers"][0]["seps"][4]["activePathAfterReset"] = 0;
    const std::filesystem::path file = folder.path() / "failing-over.json";
    std::ofstream(file) << fleet.dump();
    const HostRun result = run(update, "KIVA_FLEET_FILE='" + file.string() + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(has(result.output, "Updated: the enclosure processors now run 2.14.\n")) << result.output;
    const std::map<std::string, std::string> revisions = savedRevisions(stateFile());
    EXPECT_EQ(revisions.size(), 8u);
    for (const auto &[sep, revision] : revisions)
        EXPECT_EQ(revision, "2.14") << sep;
}

// When one controller's processors have taken the image and it is refused for the next, the
// machine is no longer as it was: the run fails (never "unusable image"), the log says what was
// flashed and what refused, and the next run flashes nothing more than it can.
TEST_F(HostRuns, AnUpdateAppliedInPartFails)
{
    const std::filesystem::path fleet = folder.path() / "two-products.json";
    std::ofstream(fleet) << R"({"controllers": [
        {"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}, "slot": 1,
         "serialNumber": "SIMCTL000", "firmwareRevision": "2.50",
         "seps": [{"number": 1, "productId": "KDQ450", "firmwareRevision": "2.10", "imageFormat": "binary"}]},
        {"name": "ctl1", "board": "KOLVISH", "pci": {"bus": 4, "device": 0, "function": 0}, "slot": 2,
         "serialNumber": "SIMCTL001", "firmwareRevision": "2.50",
         "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10"}]}]})";
    // Binary chunks: the first product takes them, the second reads S-record text only.
    writeImage("binary-2.14.bin", "2.14", OstrelSim::ImageFormat::Binary);
    const std::string options = "/i binary-2.14.bin /t KDQ450 /t Qev26 /v 2.14";
    const std::string environment = "KIVA_FLEET_FILE='" + fleet.string() + "'";
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const HostRun result = run(options, environment);
        EXPECT_EQ(result.exitCode, 1) << result.output;
        // One processor runs 2.14 now: the line never reads as if none had been flashed.
        EXPECT_TRUE(has(result.output, "kiva-update: the update failed: not every processor runs the offered version "
                                       "2.14 (one or more still run 2.10); see the log above\n"))
            << result.output;
        EXPECT_TRUE(has(result.output, "The update is applied in part: KDQ450 behind the controller in slot 1 "
                                       "flashed; the ROM image was refused for Qev26 behind the controller in "
                                       "slot 2."))
            << result.output;
        EXPECT_FALSE(has(result.output, "Updated:")) << result.output;
        const std::string after = state();
        EXPECT_TRUE(has(after, R"("ctl0/sep0": "2.14")")) << after;
        EXPECT_FALSE(has(after, R"("ctl1/sep0": "2.14")")) << after;
    }
}

// A processor whose product id cannot be read, beside one of the product, may be one of the product
// too: the run flashes nothing behind their controller and fails, and the state keeps what they ran.
TEST_F(HostRuns, AProcessorWhoseProductIdCannotBeReadStopsTheUpdate)
{
    for (const char *productKey : {R"("productId": "", )", R"("productId": "   ", )", ""}) {
        SCOPED_TRACE(productKey);
        const std::filesystem::path fleet = folder.path() / "unnamed.json";
        std::ofstream(fleet) << R"({"controllers": [
            {"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}, "slot": 1,
             "serialNumber": "SIMCTL000", "firmwareRevision": "2.50",
             "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10"},
                      {"number": 2, )"
                             << productKey << R"("firmwareRevision": "2.10"}]}]})";
        std::filesystem::remove(stateFile());
        const HostRun result = run(update, "KIVA_FLEET_FILE='" + fleet.string() + "'");
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_TRUE(has(result.output, "enclosure processor without a product id")) << result.output;
        EXPECT_FALSE(has(result.output, "Updated:")) << result.output;
        for (const auto &[sep, revision] : savedRevisions(stateFile()))
            EXPECT_EQ(revision, "2.10") << sep;
    }
}

// A processor that the engine reads as one of the product whatever blanks its id carries is flashed,
// or, where the flash does not know its id, named: the run then flashes nothing behind its controller
// and fails rather than say "Updated" over a processor left as it was.
TEST_F(HostRuns, AProcessorOfTheProductIsFlashedOrNamedWhateverBlanksItsIdCarries)
{
    struct Case {
        const char *name;
        const char *productId;
        bool flashed;
    };
    const Case cases[] = {
        {"trailing blanks", "Qev26  ", true},
        {"leading blanks", "  Qev26", false},
        {"blanks on both sides", " Qev26 ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path fleet = folder.path() / "blanks.json";
        std::ofstream(fleet) << R"({"controllers": [
            {"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}, "slot": 1,
             "serialNumber": "SIMCTL000", "firmwareRevision": "2.50",
             "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10"},
                      {"number": 2, "productId": ")"
                             << c.productId << R"(", "firmwareRevision": "2.10"}]}]})";
        std::filesystem::remove(stateFile());
        const HostRun result = run(update, "KIVA_FLEET_FILE='" + fleet.string() + "'");
        EXPECT_EQ(result.exitCode, c.flashed ? 0 : 1) << result.output;
        EXPECT_EQ(has(result.output, "Updated:"), c.flashed) << result.output;
        EXPECT_EQ(has(result.output, "which the flash does not take for Qev26"), !c.flashed) << result.output;
        for (const auto &[sep, revision] : savedRevisions(stateFile()))
            EXPECT_EQ(revision, c.flashed ? "2.14" : "2.10") << sep;
    }
}

// An image that is not a regular file is refused before it is opened for reading: a FIFO would
// otherwise hold the host, and the state lock with it, until something writes to it.
TEST_F(HostRuns, AnImageThatIsNotARegularFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo((package() / "fifo.srec").c_str(), 0600), 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const HostRun result = run("/i fifo.srec /t Qev26 /v 2.14", "KIVA_STATE_LOCK_WAIT=0");
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_TRUE(has(result.output, "Error: ROM image file \"fifo.srec\" is not a regular file\n")) << result.output;
        EXPECT_TRUE(has(result.output, "kiva-update: The ROM image " + (package() / "fifo.srec").string() +
                                           " cannot be used: it is a pipe\n"))
            << result.output;
        EXPECT_FALSE(has(result.output, "SEP flash")) << result.output;
        EXPECT_FALSE(std::filesystem::exists(stateFile()));
    }
}

// Two hosts against one state: the second waits for the first, and neither loses the other's
// flashes; one that cannot wait long enough gives up and says why.
TEST_F(HostRuns, TwoHostsSideBySideKeepBothUpdates)
{
    const std::filesystem::path fleet = folder.path() / "two-products.json";
    std::ofstream(fleet) << R"({"controllers": [
        {"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}, "slot": 1,
         "serialNumber": "SIMCTL000", "firmwareRevision": "2.50",
         "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10"}]},
        {"name": "ctl1", "board": "KOLVISH", "pci": {"bus": 4, "device": 0, "function": 0}, "slot": 2,
         "serialNumber": "SIMCTL001", "firmwareRevision": "2.50",
         "seps": [{"number": 1, "productId": "Qev22", "firmwareRevision": "2.10"}]}]})";
    const std::string environment = "KIVA_FLEET_FILE='" + fleet.string() + "'";
    for (int pair = 0; pair < 3; ++pair) {
        SCOPED_TRACE(pair);
        std::filesystem::remove(stateFile());
        std::FILE *first = start("/i sample-sep-2.14.srec /t Qev26 /v 2.14", environment);
        std::FILE *second = start("/i sample-sep-2.14.srec /t Qev22 /v 2.14", environment);
        for (const HostRun &result : {finish(first), finish(second)}) {
            EXPECT_EQ(result.exitCode, 0) << result.output;
            EXPECT_TRUE(has(result.output, "Updated: the enclosure processors now run 2.14.\n")) << result.output;
        }
        for (const char *product : {"Qev26", "Qev22"}) {
            const HostRun after = run(std::string("/i sample-sep-2.14.srec /t ") + product + " /v 2.14", environment);
            EXPECT_TRUE(has(after.output, "Installed version:  2.14\n")) << product << "\n" << after.output;
        }
    }

    std::filesystem::create_directories(stateFile().parent_path());
    const int held = ::open((stateFile().string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(testsupport::holdStateLock(held));
    const HostRun blocked = run(update, "KIVA_STATE_LOCK_WAIT=0");
    ::close(held);
    EXPECT_EQ(blocked.exitCode, 1) << blocked.output;
    EXPECT_TRUE(has(blocked.output, "kiva-update: another update is running against the state")) << blocked.output;
    EXPECT_FALSE(has(blocked.output, "Installed version:")) << blocked.output;
}

// "/h" asks for the help text only: it is shown at once while another run holds the state's lock,
// and it makes no file or folder, neither the state's nor the drive root's nor the user's.
TEST_F(HostRuns, TheHelpIsShownAtOnceAndTouchesNoFile)
{
    const std::string help = "       /q           Display all discovered devices\n";
    std::filesystem::create_directories(stateFile().parent_path());
    const int held = ::open((stateFile().string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(testsupport::holdStateLock(held));
    for (const char *options : {"/h", "/?", "/i sample-sep-2.14.srec /t Qev26 /v 2.14 /h", "/s /h"}) {
        SCOPED_TRACE(options);
        const HostRun result = run(options, "KIVA_STATE_LOCK_WAIT=3");
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(has(result.output, help)) << result.output;
        EXPECT_FALSE(has(result.output, "kiva-update:")) << result.output;
        EXPECT_EQ(namesBeginningWith(stateFile().parent_path(), ""), std::vector<std::string>{"fleet-state.json.lock"});
    }
    ::close(held);

    std::filesystem::remove_all(stateFile().parent_path());
    const HostRun fresh = run("/h");
    EXPECT_EQ(fresh.exitCode, 0) << fresh.output;
    EXPECT_TRUE(has(fresh.output, help)) << fresh.output;
    EXPECT_EQ(namesBeginningWith(folder.path(), ""), std::vector<std::string>{"package"});
}

TEST_F(HostRuns, WriteTheDiscoveryReportWithoutFlashing)
{
    const std::filesystem::path report = package() / "report.xml";
    std::ofstream(report) << "an earlier report, longer than the new one will be" << std::string(8192, '.');
    const HostRun result = run(std::string("/d report.xml ") + update);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // A relative name is taken from the package folder, and the line names the file there.
    EXPECT_TRUE(has(result.output, "The discovery report " + report.string() + " is written.\n")) << result.output;
    EXPECT_EQ(std::system(("xmllint --noout '" + report.string() + "'").c_str()), 0);
    const std::string text = readText(report);
    EXPECT_TRUE(has(text, "<fw_item")) << text;
    EXPECT_FALSE(has(text, "earlier")) << text;
    EXPECT_EQ(namesBeginningWith(package(), "report.xml"), std::vector<std::string>{"report.xml"});

    // Nothing was flashed: the next run still finds the older firmware.
    EXPECT_TRUE(has(run(update).output, "Install status:     2 (the installed version is older)\n"));
}

// An image that cannot be used is named in the host's one line, with why, also where the console's
// lines are silenced (/s) and the engine log is the only other place that says it.
TEST_F(HostRuns, AnImageThatCannotBeUsedIsNamedWithWhy)
{
    std::filesystem::create_directories(package() / "folder.srec");
    ASSERT_EQ(::mkfifo((package() / "pipe.srec").c_str(), 0600), 0);
    std::ofstream(package() / "garbage.srec") << "this is no firmware image\n";
    struct Case {
        const char *name;
        std::string image;
        std::string line;
    };
    const std::string named = "kiva-update: The ROM image ";
    const Case cases[] = {
        {"missing", "missing.srec",
         named + (package() / "missing.srec").string() + " cannot be used: No such file or directory\n"},
        {"a folder", "folder.srec", named + (package() / "folder.srec").string() + " cannot be used: it is a folder\n"},
        {"a device", "/dev/zero", named + "/dev/zero cannot be used: it is a device\n"},
        {"a pipe", "pipe.srec", named + (package() / "pipe.srec").string() + " cannot be used: it is a pipe\n"},
        {"no image the processors take", "garbage.srec",
         named + (package() / "garbage.srec").string() +
             " cannot be used: it was refused before anything was sent: it is not an image that these processors "
             "take\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *silent : {"", "/s "}) {
            SCOPED_TRACE(silent);
            const HostRun result = run(silent + std::string("/i ") + c.image + " /t Qev26 /v 2.14");
            EXPECT_EQ(result.exitCode, 2) << result.output;
            EXPECT_EQ(count(result.output, "kiva-update:"), 1u) << result.output;
            EXPECT_TRUE(has(result.output, c.line)) << result.output;
        }
    }
    EXPECT_FALSE(has(state(), "2.14")) << state();
}

// A report that cannot be written never ends as written: the run fails naming it, or is refused
// before discovery when the name cannot be used; nothing is flashed, in this run or the next.
TEST_F(HostRuns, AReportThatCannotBeWrittenIsNeverCalledWritten)
{
    struct Case {
        const char *name;
        std::string report;
        int exitCode;
        std::string line;
    };
    const Case cases[] = {
        {"a device that takes no byte", "/dev/full", 1,
         "kiva-update: the discovery report /dev/full was not written: see the log above\n"},
        {"a name longer than the engine keeps", std::string(256, 'r'), 2,
         "kiva-update: The discovery report " + std::string(256, 'r') +
             " cannot be written: /d takes a path of at most 255 characters, and this one has 256\n"},
        // The limit is on the path as given: a short name in a long path is refused too.
        {"a short name in a path longer than the engine keeps", std::string(257, 'd') + "/r.xml", 2,
         "kiva-update: The discovery report " + std::string(257, 'd') +
             "/r.xml cannot be written: /d takes a path of at most 255 characters, and this one has 263\n"},
        {"a folder that is not there", "missing/report.xml", 2,
         "Failed to open XML output file missing/report.xml - No such file or directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            const HostRun result = run("/d " + c.report + " " + update);
            EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
            EXPECT_TRUE(has(result.output, c.line)) << result.output;
            EXPECT_FALSE(has(result.output, "The discovery report is written.")) << result.output;
            EXPECT_FALSE(has(state(), "2.14")) << state();
        }
        EXPECT_TRUE(namesBeginningWith(package(), c.report.substr(0, 3)).empty());
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "a device is never replaced";
    EXPECT_TRUE(namesBeginningWith("/dev", "full.").empty());
}

// "/d" asks for the report only, yet the discovery reads the image too: without "/i" the one line
// says so, and no report is written.
TEST_F(HostRuns, AReportWithoutAnImageSaysThatOneIsNeeded)
{
    const HostRun result = run("/d report.xml /t Qev26 /v 2.14");
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_TRUE(
        has(result.output, "kiva-update: No ROM image is named: the discovery reads one too, so give /i FILE\n"))
        << result.output;
    EXPECT_EQ(count(result.output, "kiva-update:"), 1u) << result.output;
    EXPECT_FALSE(std::filesystem::exists(package() / "report.xml"));
}

// Every path setting is taken from the folder that the host started in, though the host enters the
// package folder before it loads the component: one state file is checked, locked, read and saved,
// and the second run finds what the first one flashed.
TEST_F(HostRuns, RelativePathSettingsNameFilesFromTheStartingFolder)
{
    std::ofstream(folder.path() / "fleet.json")
        << R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
              "slot": 1, "serialNumber": "SIMCTL001", "firmwareRevision": "2.50",
              "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10"}]}]})";
    struct Case {
        const char *name;
        std::string environment;
        std::filesystem::path state;
        std::map<std::string, std::string> flashed;
    };
    const Case cases[] = {
        {"a relative state file", "KIVA_STATE_FILE=state-a/fleet-state.json",
         folder.path() / "state-a" / "fleet-state.json", updated},
        {"a relative XDG_STATE_HOME", "KIVA_STATE_FILE= XDG_STATE_HOME=xdg",
         folder.path() / "xdg" / "kiva" / "fleet-state.json", updated},
        {"a relative HOME", "KIVA_STATE_FILE= XDG_STATE_HOME= HOME=user",
         folder.path() / "user" / ".local" / "state" / "kiva" / "fleet-state.json", updated},
        {"every path relative",
         "KIVA_STATE_FILE=state-b/fleet-state.json KIVA_FLEET_FILE=fleet.json KIVA_DRIVE_ROOT=relative-drives "
         "KIVA_PACKAGE_DIR=package",
         folder.path() / "state-b" / "fleet-state.json",
         {{"ctl0/sep0", "2.14"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun first = run(update, c.environment);
        EXPECT_EQ(first.exitCode, 0) << first.output;
        EXPECT_TRUE(has(first.output, "Updated: the enclosure processors now run 2.14.\n")) << first.output;
        EXPECT_EQ(savedRevisions(c.state), c.flashed);
        const HostRun second = run(update, c.environment);
        EXPECT_EQ(second.exitCode, 0) << second.output;
        EXPECT_TRUE(has(second.output, "Nothing to update: the installed version is the offered one.\n"))
            << second.output;
        EXPECT_EQ(savedRevisions(c.state), c.flashed);
    }
    EXPECT_TRUE(
        std::filesystem::exists(folder.path() / "relative-drives" / "C" / "zovsystem" / "log" / "Qev-Z7100.log"));
    for (const char *strayed : {"state-a", "state-b", "xdg", "user", "relative-drives"})
        EXPECT_FALSE(std::filesystem::exists(package() / strayed)) << strayed;
}

// The wait is whole seconds from 0 to a day; anything else is refused before the lock is taken.
TEST_F(HostRuns, ALockWaitThatIsNoWholeSecondsUpToADayIsRefused)
{
    for (const char *wait : {"abc", "-1", "1e9", "1.5", "+5", " 5", "86401", "9223372036854775807",
                             "18446744073709551616", "-5000000000000000"}) {
        SCOPED_TRACE(wait);
        const HostRun refused = run(update, std::string("KIVA_STATE_LOCK_WAIT='") + wait + "'");
        EXPECT_EQ(refused.exitCode, 2) << refused.output;
        EXPECT_TRUE(has(refused.output, std::string("kiva-update: KIVA_STATE_LOCK_WAIT=") + wait +
                                            " is not a whole number of seconds from 0 to 86400\n"))
            << refused.output;
        EXPECT_FALSE(has(refused.output, "Installed version:")) << refused.output;
        EXPECT_FALSE(std::filesystem::exists(stateFile().string() + ".lock"));
    }
    const HostRun longest = run(update, "KIVA_STATE_LOCK_WAIT=86400");
    EXPECT_EQ(longest.exitCode, 0) << longest.output;
    EXPECT_EQ(savedRevisions(stateFile()), updated);
}

// A state reached through a symbolic link is the link's target: the target is replaced and the link
// stays, and a host given the link waits for one given the target.
TEST_F(HostRuns, AStateReachedThroughALinkIsTheLinksTarget)
{
    const std::filesystem::path link = folder.path() / "linked-state.json";
    std::filesystem::create_symlink("state/fleet-state.json", link);
    const std::string throughLink = "KIVA_STATE_FILE='" + link.string() + "'";

    const HostRun first = run(update, throughLink);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(savedRevisions(stateFile()), updated);
    EXPECT_FALSE(std::filesystem::exists(link.string() + ".lock"));
    const HostRun second = run(update);
    EXPECT_TRUE(has(second.output, "Nothing to update: the installed version is the offered one.\n")) << second.output;

    const int held = ::open((stateFile().string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(testsupport::holdStateLock(held));
    const HostRun blocked = run(update, throughLink + " KIVA_STATE_LOCK_WAIT=0");
    ::close(held);
    EXPECT_EQ(blocked.exitCode, 1) << blocked.output;
    EXPECT_TRUE(has(blocked.output, "kiva-update: another update is running against the state " + stateFile().string()))
        << blocked.output;
}

// A new state takes the mode that the user's umask leaves; its lock may be opened only by those who
// may write the state: the user, and the group where the umask lets it write.
TEST_F(HostRuns, ANewStateTakesTheModeThatTheUmaskLeaves)
{
    struct Case {
        const char *umask;
        std::filesystem::perms state;
        std::filesystem::perms lock;
    };
    using std::filesystem::perms;
    constexpr perms owner = perms::owner_read | perms::owner_write;
    constexpr perms group = perms::group_read | perms::group_write;
    const Case cases[] = {
        {"002", owner | group | perms::others_read, owner | group},
        {"022", owner | perms::group_read | perms::others_read, owner},
        {"027", owner | perms::group_read, owner},
        {"077", owner, owner},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.umask);
        const std::filesystem::path state = folder.path() / (std::string("umask-") + c.umask) / "fleet-state.json";
        const HostRun result =
            run(update, "KIVA_STATE_FILE='" + state.string() + "'", std::string("umask ") + c.umask + ";");
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(std::filesystem::status(state).permissions(), c.state);
        EXPECT_EQ(std::filesystem::status(state.string() + ".lock").permissions(), c.lock);
    }
}

// A save killed between its new file's creation and the rename leaves that file beside the state
// only until the next save.
TEST_F(HostRuns, ASaveKilledBeforeItsRenameLeavesNothingAfterTheNextSave)
{
    std::filesystem::create_directories(stateFile().parent_path());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit stops the save at its first byte, as a kill there would.
        const rlimit limit{1, 1};
        setrlimit(RLIMIT_FSIZE, &limit);
        OstrelSim::saveFleetState(stateFile().string());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "exit status " << status;
    ASSERT_EQ(namesBeginningWith(stateFile().parent_path(), "fleet-state.json").size(), 1u)
        << "the killed save left no file";

    const HostRun result = run(update);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(namesBeginningWith(stateFile().parent_path(), "fleet-state.json"),
              (std::vector<std::string>{"fleet-state.json", "fleet-state.json.lock"}));
    EXPECT_EQ(savedRevisions(stateFile()), updated);
}

// A run as root over a user's state leaves the state and its lock the user's, so the user's next
// run goes on from it; a state that its user cannot read is called unreadable.
TEST_F(HostRuns, ARunAsRootLeavesAUsersStateTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the state changes hands between root and another user";
    constexpr uid_t user = 65534;
    const std::string asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    if (std::system((asUser + " test -x '" + KIVA_UPDATE_PATH + "'").c_str()) != 0)
        GTEST_SKIP() << "user 65534 cannot run " << KIVA_UPDATE_PATH;
    std::filesystem::create_directories(stateFile().parent_path());
    std::filesystem::create_directories(folder.path() / "home");
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.path()))
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
    ASSERT_EQ(::chown(folder.path().c_str(), user, user), 0);

    const HostRun byUser = run(update, "", asUser);
    EXPECT_EQ(byUser.exitCode, 0) << byUser.output;
    // The lock is made anew beside a state that has none yet.
    std::filesystem::remove(stateFile().string() + ".lock");
    const HostRun byRoot = run("/e " + std::string(update));
    EXPECT_EQ(byRoot.exitCode, 0) << byRoot.output;
    EXPECT_TRUE(has(byRoot.output, "Updated: the enclosure processors now run 2.14.\n")) << byRoot.output;
    for (const std::string &file : {stateFile().string(), stateFile().string() + ".lock"}) {
        SCOPED_TRACE(file);
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, user);
        EXPECT_EQ(status.st_gid, user);
    }
    const HostRun again = run(update, "", asUser);
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(has(again.output, "Nothing to update: the installed version is the offered one.\n")) << again.output;

    std::filesystem::permissions(stateFile(), std::filesystem::perms::owner_write);
    const HostRun unreadable = run(update, "", asUser);
    EXPECT_EQ(unreadable.exitCode, 2) << unreadable.output;
    EXPECT_TRUE(has(unreadable.output,
                    "kiva-update: the state file " + stateFile().string() + " cannot be read: Permission denied\n"))
        << unreadable.output;
}

// An engine log that cannot be written where the host follows it is said once on standard error,
// with where it goes instead, and the update goes on; where the log folder cannot be made at all,
// the record of paused controllers has no place either, and the flash stops before the pause.
TEST_F(HostRuns, AnEngineLogThatCannotBeWrittenIsSaidOnce)
{
    std::ofstream(folder.path() / "drives-file").flush();
    const std::filesystem::path logFolder = folder.path() / "drives" / "C" / "zovsystem" / "log";
    std::filesystem::create_directories(logFolder / "Qev-Z7100.log");
    struct Case {
        const char *name;
        std::string environment;
        std::string line;
        int exitCode;
        std::string outcome;
    };
    const std::string driveFile = (folder.path() / "drives-file").string();
    const Case cases[] = {
        {"a drive root that is a file", "KIVA_DRIVE_ROOT='" + driveFile + "' KIVA_STATE_FILE=state-a.json",
         "The engine log " + driveFile + "/C/zovsystem/log/Qev-Z7100.log cannot be written: " + driveFile +
             " is not a folder; it is written to " + (package() / "Qev-Z7100.log").string() + " instead\n",
         1,
         "Not continuing with the flash: the record of paused controllers cannot be written at its place: " +
             driveFile + "/C/zovsystem/log/PausedControllers.txt: " + driveFile + " is not a folder."},
        {"a folder where the log should be", "KIVA_STATE_FILE=state-b.json",
         "The engine log " + (logFolder / "Qev-Z7100.log").string() +
             " cannot be written: " + (logFolder / "Qev-Z7100.log").string() + " is a folder; it is written to " +
             (package() / "Qev-Z7100.log").string() + " instead\n",
         0, "Updated: the enclosure processors now run 2.14.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun result = run(update, c.environment);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_EQ(count(result.output, "The engine log "), 1u) << result.output;
        EXPECT_TRUE(has(result.output, c.line)) << result.output;
        EXPECT_TRUE(has(result.output, c.outcome)) << result.output;
    }
}

} // namespace
