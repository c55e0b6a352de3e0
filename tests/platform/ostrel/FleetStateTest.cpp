/*
 * Exercises what can change in a simulated fleet while it runs: devices that are detached and
 * attached, firmware that is flashed, background activity that is paused, and the time that
 * requests take. Changes are made through the simulator's own calls or through device commands,
 * and are then observed through the library's views and the simulator's state queries. The state
 * tests write those changes to a file, load the described fleet afresh and apply the file to it,
 * which stands for a second run of the program. Fleet, latency and faults belong to the process,
 * so a test has to load or restore what it relies on, and device handles are fetched again after a
 * reload.
 */
#include "OstrelTestSupport.h"

#include "commands/payloads/IdentifyController.h"
#include "commands/payloads/SenseBusParameters.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace OstrelTest;

// Collects the SEP numbers from the controller's device report, keeping the entries with 6 at
// offset 16. The number is rebuilt from two address bytes: the low six bits of byte 7 hold the
// high part plus one, and byte 6 holds the low part. Low bits of 2 with a byte 6 of 1 give (2 - 1)
// * 256 + 1 = 257. The six bits must be at least 1, or the subtraction would go below zero.
std::set<uint16_t> reportedSeps(void *controller)
{
    std::set<uint16_t> numbers;
    for (const std::vector<uint8_t> &entry : reportedDevices(controller)) {
        if (entry[16] == 6)
            numbers.insert(static_cast<uint16_t>(((entry[7] & 0x3F) - 1) * 256 + entry[6]));
    }
    return numbers;
}

// Reads in binary mode and through stream buffer iterators, so no white space is skipped and no
// byte is translated. A file that cannot be opened yields an empty string.
std::string fileTextOf(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Asks for one SEP by number and returns the SCSI status. The call itself must succeed even when
// the SEP is gone, since a missing device shows in the SCSI status and not in the library's
// status.
uint8_t identifyStatus(void *controller, uint16_t number)
{
    BmicCall call(0x15, 2048);
    // The number is split over two fields: its low byte goes to the top byte of the parameter, and
    // its high byte stays in place in the index. Number 257 becomes 0x01000000 and 0x0100.
    call.record.parameter = static_cast<uint32_t>(number & 0xFF) << 24;
    call.record.index = number & 0xFF00;
    EXPECT_EQ(call.send(controller), OSTREL_STATUS_SUCCESS);
    return call.record.scsiStatus;
}

// Takes the same set of readings before, during and after each detachment. A device must be
// missing from every reading that covers it and from no other.
TEST(HotPlug, DetachedDevicesVanishFromEveryViewAndComeBackWhenAttached)
{
    loadTwoControllerFleet();
    void *controller = arrayControllers().at(0);
    // This handle is taken once, while the drive is attached, and is kept through all cases. That
    // shows a held handle failing while the drive is away and working again afterwards.
    void *drive = enumerate(controller, OSTREL_CLASS_PHYSICAL_DRIVE).at(1);
    // One reading of everything that could still mention a detached device, gathered by different
    // commands so that views which disagree are noticed.
    struct View {
        std::size_t controllers;
        std::size_t drives;
        // Holds one bit for each drive number, so drives 0 to 6 give 0x7F.
        uint32_t presentMap;
        uint8_t enclosures;
        std::set<uint16_t> seps;
        uint8_t sepIdentify;
        uint8_t secondEnclosure; // SENSE BUS PARAMETERS at box index 1
        uint32_t driveHandle;    // a read of the second drive's number
    };
    // Reads everything anew on each call; only the two handles from above are reused.
    auto look = [&] {
        View view;
        view.controllers = arrayControllers().size();
        view.drives = enumerate(controller, OSTREL_CLASS_PHYSICAL_DRIVE).size();
        auto identify = recordOf<_IDENTIFY_CONTROLLER>(sense(controller, 0x11, 512).data);
        view.presentMap = identify.dwDrivePresentMap;
        view.enclosures = identify.bEnclosureCount;
        view.seps = reportedSeps(controller);
        view.sepIdentify = identifyStatus(controller, 256);
        BmicCall bus(0x65, 1024);
        bus.record.parameter = 1;
        bus.send(controller);
        view.secondEnclosure = bus.record.scsiStatus;
        OSTREL_DRIVE_NUMBER_INFO number{};
        uint32_t length = sizeof number;
        // The returned status is what is kept, not the number that was read: success, or an
        // invalid handle while the drive is detached.
        view.driveHandle = OstrelGetObjectInfo(drive, OSTREL_INFO_DRIVE_NUMBER, 0, &number, &length);
        return view;
    };
    // The complete fleet serves as the baseline from which each case's expectation is derived.
    const View all = look();
    EXPECT_EQ(all.controllers, 2u);
    EXPECT_EQ(all.drives, 7u);
    EXPECT_EQ(all.presentMap, 0x7Fu);
    EXPECT_EQ(all.enclosures, 2);
    EXPECT_EQ(all.seps, (std::set<uint16_t>{256, 257}));

    struct Case {
        const char *name;
        std::string device;
        // Edits a copy of the baseline, so every field that a case does not mention is expected to
        // stay as it was.
        std::function<void(View &)> expect; // what the view loses
    };
    const Case cases[] = {
        {"a SEP", "ctl0/enc0/sep0",
         [](View &v) {
             // Only the SEP goes: its enclosure is still counted, and SEP 257 in the other
             // enclosure still reports.
             v.seps = {257};
             v.sepIdentify = 2;
         }},
        {"a drive", "ctl0/pd1",
         [](View &v) {
             v.drives = 6;
             // Drive 1 owns bit 1, so 0x7F without 0x02 leaves 0x7D. The other drives keep their
             // bits and are not renumbered.
             v.presentMap = 0x7D;
             v.driveHandle = OSTREL_STATUS_INVALID_HANDLE;
         }},
        {"an enclosure with its SEP", "ctl0/enc1",
         [](View &v) {
             v.enclosures = 1;
             // Detaching the enclosure takes its SEP 257 along, although only the enclosure was
             // named.
             v.seps = {256};
             v.secondEnclosure = 2;
         }},
        {"another controller", "ctl1", [](View &v) { v.controllers = 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OstrelSim::setAttached(c.device, false));
        View expected = all;
        c.expect(expected);
        View seen = look();
        EXPECT_EQ(seen.controllers, expected.controllers);
        EXPECT_EQ(seen.drives, expected.drives);
        EXPECT_EQ(seen.presentMap, expected.presentMap);
        EXPECT_EQ(seen.enclosures, expected.enclosures);
        EXPECT_EQ(seen.seps, expected.seps);
        EXPECT_EQ(seen.sepIdentify, expected.sepIdentify);
        EXPECT_EQ(seen.secondEnclosure, expected.secondEnclosure);
        EXPECT_EQ(seen.driveHandle, expected.driveHandle);
        // Attaching the device again is part of the check and also restores the fleet for the next
        // case.
        ASSERT_TRUE(OstrelSim::setAttached(c.device, true));
        View again = look();
        EXPECT_EQ(again.drives, all.drives);
        EXPECT_EQ(again.seps, all.seps);
        // The old handle must work again without a new enumeration.
        EXPECT_EQ(again.driveHandle, all.driveHandle);
    }
    // A name that the fleet does not have is reported by the return value, which is why the calls
    // above are asserted.
    EXPECT_FALSE(OstrelSim::setAttached("no such device", false));
}

// A device may be described as detached from the start. It is known by name but not listed until
// it is attached, for a drive as well as for a whole controller.
TEST(HotPlug, ADeviceDescribedDetachedAppearsWhenAttached)
{
    loadFleet(R"({"controllers": [{"name": "ctl", "physicalDrives": [{"number": 0},
    {"name": "spare", "number": 1, "attached": false}]}, {"name": "later", "attached": false}]})");
    void *controller = arrayControllers().at(0);
    EXPECT_EQ(arrayControllers().size(), 1u);
    EXPECT_EQ(enumerate(controller, OSTREL_CLASS_PHYSICAL_DRIVE).size(), 1u);
    ASSERT_TRUE(OstrelSim::setAttached("spare", true));
    ASSERT_TRUE(OstrelSim::setAttached("later", true));
    // The controller handle from before is still good; only the enumeration has to be repeated to
    // see the new drive.
    EXPECT_EQ(enumerate(controller, OSTREL_CLASS_PHYSICAL_DRIVE).size(), 2u);
    EXPECT_EQ(arrayControllers().size(), 2u);
}

// Flashes one SEP and detaches one drive, saves, and then applies the file to a fresh copy of the
// same fleet. Everything checked after the load must therefore come from the file.
TEST(FleetState, ASecondRunThatLoadsTheSavedStateSeesTheFlashedFirmware)
{
    loadTwoControllerFleet();
    void *controller = arrayControllers().at(0);
    std::vector<uint8_t> image = OstrelSim::firmwareImage("1.60", OstrelSim::ImageFormat::SRecord);
    // Number 257 addresses ctl0/enc1/sep0. Download and activation are separate commands, and both
    // must be accepted before the new revision counts as running. The unary plus turns the status
    // byte into an int for the comparison.
    ASSERT_EQ(+download(controller, lunAddress(257), image, 0x0E, true).scsiStatus, 0);
    ASSERT_EQ(+activate(controller, lunAddress(257)).scsiStatus, 0);
    ASSERT_TRUE(OstrelSim::setAttached("ctl0/pd3", false));

    // The empty file only supplies a path for the save to write to.
    FleetFile saved("");
    OstrelSim::LoadResult written = OstrelSim::saveFleetState(saved.path());
    ASSERT_TRUE(written.ok) << written.message;
    std::ifstream file(saved.path());
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text.find("SIMACCID"), std::string::npos); // names and revisions, no access ids

    // The second run starts from the same fleet, then takes the state.
    loadTwoControllerFleet();
    // Detached on purpose after the reload: the saved run had this controller attached, so loading
    // must attach devices as well as detach them.
    ASSERT_TRUE(OstrelSim::setAttached("ctl1", false));
    // The reloaded fleet has the described revision again, which rules out that 1.60 survived in
    // memory.
    EXPECT_EQ(OstrelSim::sepState("ctl0/enc1/sep0")->firmwareRevision, "2.10");
    OstrelSim::LoadResult loaded = OstrelSim::loadFleetState(saved.path());
    ASSERT_TRUE(loaded.ok) << loaded.message;
    // The fleet was loaded again, so the controller handle is fetched again too.
    controller = arrayControllers().at(0);
    EXPECT_EQ(OstrelSim::sepState("ctl0/enc1/sep0")->firmwareRevision, "1.60");
    // The SEP that was not flashed keeps its described revision.
    EXPECT_EQ(OstrelSim::sepState("ctl0/enc0/sep0")->firmwareRevision, "2.10");
    // Asks the device itself as well as the simulator's own record; the two arguments are 257
    // split as in identifyStatus. Bytes 92 to 95 of the answer carry the four characters of the
    // revision.
    BmicCall identify = sense(controller, 0x15, 2048, 0x01000000, 0x0100);
    EXPECT_EQ(std::string(identify.data.begin() + 92, identify.data.begin() + 96), "1.60");
    // The seven described drives less ctl0/pd3, whose detachment came from the file.
    EXPECT_EQ(enumerate(controller, OSTREL_CLASS_PHYSICAL_DRIVE).size(), 6u);
    EXPECT_EQ(arrayControllers().size(), 2u); // attached, as the saved run had it

    // A save that cannot write returns a result with the path and the reason, like a refused load.
    OstrelSim::LoadResult refused = OstrelSim::saveFleetState("/nonexistent-folder/state.json");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "/nonexistent-folder/state.json: cannot be written: No such file or directory");
}

// Looks for the quoted controller name between the list's key and the next closing bracket,
// without parsing the JSON. The quotes keep ctl1 from matching ctl10. A missing key gives false,
// and so does a missing name, because npos is never less than another position.
bool pausedInFile(const std::string &path, const std::string &controller)
{
    const std::string text = fileTextOf(path);
    const std::size_t list = text.find("\"backgroundActivityPaused\"");
    return list != std::string::npos && text.find("\"" + controller + "\"", list) < text.find(']', list);
}

// A controller keeps its background activity paused until it is resumed, whatever becomes of the
// process that paused it: the kept state records each pause and resume before it is answered, and
// a later run that loads the state finds each controller as it was left.
TEST(FleetState, APausedBackgroundActivityStaysPausedForTheNextRunUntilResumed)
{
    loadTwoControllerFleet();
    FleetFile kept("");
    OstrelSim::keepFleetState(kept.path());
    struct Step {
        uint8_t opcode;
        bool paused;
    };
    // The order matters: the second step resumes a pause that the first step left in the file and
    // that was loaded from there.
    for (const Step step : {Step{0x98, true}, Step{0x99, false}}) {
        SCOPED_TRACE(+step.opcode);
        BmicCall call(step.opcode, 0);
        ASSERT_EQ(call.send(arrayControllers().at(0), OSTREL_DIRECTION_NONE), OSTREL_STATUS_SUCCESS);
        // The file is read directly after the answer, with no other call between them, so the
        // record must already be written when the command returns.
        EXPECT_EQ(pausedInFile(kept.path(), "ctl0"), step.paused) << fileTextOf(kept.path());

        // The next run: the fleet as described, then the state.
        OstrelSim::keepFleetState({});
        // Loading the description again drops the pause from memory. The check that follows proves
        // it, so the flag found later can only come from the file.
        loadTwoControllerFleet();
        ASSERT_TRUE(OstrelSim::controllerState("ctl0"));
        EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
        const OstrelSim::LoadResult loaded = OstrelSim::loadFleetState(kept.path());
        ASSERT_TRUE(loaded.ok) << loaded.message;
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->backgroundActivityPaused, step.paused);
        // The other controller was never paused, so the state must record pauses for each
        // controller separately.
        EXPECT_FALSE(OstrelSim::controllerState("ctl1")->backgroundActivityPaused);
        // Keeping starts again on the same file, so that the next step's command is recorded
        // there.
        OstrelSim::keepFleetState(kept.path());
    }
}

// A revision that is not UTF-8, as an image may carry, never stops a save: it is kept as its bytes
// and read back as those bytes, and a state of the earlier form still loads.
TEST(FleetState, ATextThatIsNotUtf8IsSavedAsItsBytesAndReadBack)
{
    // Holds both forms a revision may take: a plain string, and an object with the bytes as
    // hexadecimal digits. 322EFFFE stands for the characters 2 and a point, followed by the bytes
    // FF and FE, which UTF-8 never contains.
    FleetFile earlier(R"({"sepFirmware": {"ctl0/enc0/sep0": "2.20", "ctl0/enc1/sep0": {"textBytes": "322EFFFE"}}})");
    ASSERT_TRUE(OstrelSim::loadFleetState(earlier.path()).ok);
    EXPECT_EQ(OstrelSim::sepState("ctl0/enc0/sep0")->firmwareRevision, "2.20");
    EXPECT_EQ(OstrelSim::sepState("ctl0/enc1/sep0")->firmwareRevision, "2.\xFF\xFE");

    FleetFile saved("");
    const OstrelSim::LoadResult result = OstrelSim::saveFleetState(saved.path());
    ASSERT_TRUE(result.ok) << result.message;
    // Compares the written text with its indentation, so a change to the layout of the file makes
    // this fail as well.
    EXPECT_NE(fileTextOf(saved.path()).find(R"("ctl0/enc1/sep0": {
      "textBytes": "322EFFFE"
    })"), std::string::npos) << fileTextOf(saved.path());
    // Going back to the default fleet forgets the loaded revisions; without it the last check
    // would pass even if the second load did nothing.
    OstrelSim::useDefaultFleet();
    ASSERT_TRUE(OstrelSim::loadFleetState(saved.path()).ok);
    EXPECT_EQ(OstrelSim::sepState("ctl0/enc1/sep0")->firmwareRevision, "2.\xFF\xFE");
    OstrelSim::useDefaultFleet();
}

// A state is applied completely or not at all. Several texts put a valid revision of 2.00 next to
// the faulty entry, so applying entries before all of them are checked would show.
TEST(FleetState, AStateThatDoesNotFitTheFleetChangesNothing)
{
    struct Case {
        const char *name;
        const char *json;
        const char *problem;
    };
    // Limits at work here: 2.00.0001 has nine characters against a limit of eight, and 32F is one
    // and a half bytes.
    const Case cases[] = {
        {"not JSON", R"({"sepFirmware": )", "not JSON"},
        {"unknown key", R"({"detached": [], "seps": {}})", "seps: unknown key"},
        {"unknown SEP", R"({"sepFirmware": {"ctl0/enc0/sep0": "2.00", "ctl9/sep0": "2.00"}})",
         "sepFirmware.ctl9/sep0: no device ctl9/sep0 in the fleet"},
        {"a drive for a SEP", R"({"sepFirmware": {"ctl0/pd0": "2.00"}})", "sepFirmware.ctl0/pd0: ctl0/pd0 is no SEP"},
        {"revision too long", R"({"sepFirmware": {"ctl0/enc0/sep0": "2.00.0001"}})",
         "sepFirmware.ctl0/enc0/sep0: longer than 8 characters"},
        {"unknown detached device", R"({"sepFirmware": {"ctl0/enc0/sep0": "2.00"}, "detached": ["x"]})",
         "detached[0]: no device x in the fleet"},
        {"bytes that are not whole", R"({"sepFirmware": {"ctl0/enc0/sep0": {"textBytes": "32F"}}})",
         "sepFirmware.ctl0/enc0/sep0: expected a text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FleetFile file(c.json);
        OstrelSim::LoadResult result = OstrelSim::loadFleetState(file.path());
        EXPECT_FALSE(result.ok);
        // The whole message is compared, so a text that is not JSON must be refused without the
        // parser's position, unlike in a fleet file.
        EXPECT_EQ(result.message, file.path() + ": " + c.problem);
        // Still the default fleet's revision and not the 2.00 from the files.
        EXPECT_EQ(OstrelSim::sepState("ctl0/enc0/sep0")->firmwareRevision, "2.10");
        EXPECT_EQ(arrayControllers().size(), 1u);
    }
}

// A state or fleet file is a regular file read up to its bound: a device that never ends or a FIFO
// is refused without a read or a wait, and a file larger than any state without being read.
TEST(FleetState, AStateOrFleetFileIsARegularFileReadOnlyUpToItsBound)
{
    FleetFile large("");
    // One byte more than the bound, 67108865 in all, so the smallest file that is too large is
    // tested. Resizing sets the length without the test having to write the content.
    std::filesystem::resize_file(large.path(), (std::uintmax_t(64) << 20) + 1);
    // The FIFO has no writer. An ordinary open for reading would wait for one, so a loader that
    // did so would hang here instead of failing.
    const std::string fifo = large.path() + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: it is not a regular file"},
        {fifo, fifo + ": it is not a regular file"},
        {large.path(), large.path() + ": is larger than 64 MiB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Both loaders must refuse each path with the same words, so each case goes through the
        // two of them.
        OstrelSim::LoadResult state = OstrelSim::loadFleetState(c.path);
        EXPECT_FALSE(state.ok);
        EXPECT_EQ(state.message, c.message);
        OstrelSim::LoadResult fleet = OstrelSim::loadFleet(c.path);
        EXPECT_FALSE(fleet.ok);
        EXPECT_EQ(fleet.message, c.message);
    }
    ::unlink(fifo.c_str());
}

// A document nested a hundred thousand deep (far past what a walk on the stack survives), of arrays
// or objects, at the place of a value or as the whole file, is refused with its line.
TEST(FleetState, AStateOrFleetNestedDeepIsRefused)
{
    constexpr std::size_t depth = 100000;
    // Repeats the opening text, puts the inner text in the middle and repeats the closing text as
    // often. With a depth of 2 the objects would read {"a":{"a":null}}. Building the text in a
    // loop keeps the test itself from recursing.
    const auto nested = [](const std::string &open, const std::string &inner, const std::string &close) {
        std::string text;
        text.reserve(depth * (open.size() + close.size()) + inner.size());
        for (std::size_t i = 0; i < depth; ++i)
            text += open;
        text += inner;
        for (std::size_t i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    const std::string arrays = nested("[", "", "]");
    const std::string objects = nested(R"({"a":)", "null", "}");
    struct Case {
        const char *name;
        std::string text;
        // Expected in full from the state loader; for the fleet loader only the path at the start
        // of the message is checked.
        const char *stateProblem;
    };
    // The last two differ because an array is refused for its kind, while an object has the right
    // kind and is refused for its key.
    const Case cases[] = {
        {"arrays at a revision", R"({"sepFirmware": {"ctl0/enc0/sep0": )" + arrays + "}}",
         "sepFirmware.ctl0/enc0/sep0: expected a text"},
        {"objects at a revision", R"({"sepFirmware": {"ctl0/enc0/sep0": )" + objects + "}}",
         "sepFirmware.ctl0/enc0/sep0: expected a text"},
        {"arrays as the file", arrays, "expected an object"},
        {"objects as the file", objects, "a: unknown key"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FleetFile file(c.text);
        const OstrelSim::LoadResult state = OstrelSim::loadFleetState(file.path());
        EXPECT_FALSE(state.ok);
        EXPECT_EQ(state.message, file.path() + ": " + c.stateProblem);
        EXPECT_EQ(OstrelSim::sepState("ctl0/enc0/sep0")->firmwareRevision, "2.10");
        const OstrelSim::LoadResult fleet = OstrelSim::loadFleet(file.path());
        EXPECT_FALSE(fleet.ok);
        EXPECT_EQ(fleet.message.rfind(file.path() + ": ", 0), 0u) << fleet.message;
    }
    OstrelSim::useDefaultFleet();
}

// A process killed while it saves, by either signal, leaves a state that the next run reads: the
// earlier one or the new one, never an empty or partial file.
TEST(FleetState, AProcessKilledWhileItSavesLeavesAWholeState)
{
    loadTwoControllerFleet();
    ASSERT_TRUE(OstrelSim::setAttached("ctl0/pd3", false));
    FleetFile saved("");
    // A complete state exists before the first child starts, so a child killed before it finishes
    // any save still leaves something to load.
    ASSERT_TRUE(OstrelSim::saveFleetState(saved.path()).ok);
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child works on its own copy of the fleet and saves without end, so only a signal can
        // stop it.
        if (child == 0) {
            for (;;)
                OstrelSim::saveFleetState(saved.path());
        }
        // Waits of 2 to 5 milliseconds move the kill to different points of the save. Even rounds
        // wait 2 or 4 and use SIGKILL, odd rounds wait 3 or 5 and use SIGTERM.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + round % 4));
        ASSERT_EQ(kill(child, round % 2 == 0 ? SIGKILL : SIGTERM), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Confirms that the signal ended the child, and that it had not left its loop in some
        // other way.
        ASSERT_TRUE(WIFSIGNALED(status));
        OstrelSim::LoadResult loaded = OstrelSim::loadFleetState(saved.path());
        ASSERT_TRUE(loaded.ok) << loaded.message;
        EXPECT_EQ(arrayControllers().size(), 2u);
    }
}

// Returns the exact bytes of a file, so that two saves can be compared byte for byte.
std::string fileText(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A kill lands between two writes only by chance; the file size limit stops the saving process at
// a chosen byte, as a kill there would. Wherever it stops, the earlier state is there byte for byte.
TEST(FleetState, AProcessStoppedAtAnyByteOfItsSaveLeavesTheEarlierState)
{
    loadTwoControllerFleet();
    FleetFile saved("");
    ASSERT_TRUE(OstrelSim::saveFleetState(saved.path()).ok);
    const std::string earlier = fileText(saved.path());
    // The new state is longer than the earlier one: each stop falls inside its text.
    ASSERT_TRUE(OstrelSim::setAttached("ctl0/pd3", false));
    // From before the first byte to one byte short of the earlier length. Every stop lies below
    // the length of the new text, so no save can finish under its limit.
    for (const rlim_t stop : {rlim_t(0), rlim_t(1), rlim_t(earlier.size() / 2), rlim_t(earlier.size() - 1)}) {
        SCOPED_TRACE(stop);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The limit applies to the child alone, since it is set after the fork. A write that
            // would begin at the limit raises SIGXFSZ, which ends the process by default.
            const rlimit limit{stop, stop};
            setrlimit(RLIMIT_FSIZE, &limit);
            OstrelSim::saveFleetState(saved.path());
            // Reached only if the save returns, in which case the check for the signal fails. It
            // leaves without running the exit handlers that the child inherited from the test
            // program.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "exit status " << status;
        EXPECT_EQ(fileText(saved.path()), earlier);
    }
    // What the stopped processes began, beside the state, goes with the test's folder.
    const std::filesystem::path state(saved.path());
    for (const auto &entry : std::filesystem::directory_iterator(state.parent_path())) {
        // Matches names that continue the state's name after a point, so the state itself is not
        // removed here.
        if (entry.path().filename().string().rfind(state.filename().string() + ".", 0) == 0)
            std::filesystem::remove(entry.path());
    }
}

// Replaces the sleeper with one that only records the requested waits, so latency is checked
// without spending any time.
TEST(Latency, RequestsWaitTheirLatencyThroughTheSleeper)
{
    std::vector<std::chrono::microseconds> waits;
    OstrelSim::setSleeper([&](std::chrono::microseconds wait) { waits.push_back(wait); });
    void *controller = arrayControllers().at(0);
    // Sends the same requests each time and returns the waits they caused. With a latency on
    // everything there are four: one for each of the first two commands and two for the device
    // report.
    auto run = [&] {
        waits.clear();
        BmicCall identify(0x11);
        identify.send(controller);
        sense(controller, 0x64, 512);
        reportedDevices(controller);
        return waits;
    };
    using std::chrono::microseconds;
    EXPECT_TRUE(run().empty()); // none by default

    // The filter has to match both control code and command, so only the identify request waits.
    OstrelSim::setLatency(microseconds(3000), {.controlCode = OSTREL_CONTROL_BMIC, .code = 0x11});
    EXPECT_EQ(run(), (std::vector<microseconds>{microseconds(3000)}));
    // Without a filter every request is selected. This setting replaces the earlier one, so the
    // identify request now waits 250 and no longer 3000.
    OstrelSim::setLatency(microseconds(250));
    EXPECT_EQ(run(), std::vector<microseconds>(4, microseconds(250)));

    // A request that an injected library status refuses never reaches a device to wait for.
    OstrelSim::injectFault({.match = {.code = 0x11}, .libraryStatus = OSTREL_STATUS_NOT_READY});
    // The refused identify request drops out of the four, which leaves three.
    EXPECT_EQ(run().size(), 3u);

    OstrelSim::reset();
    // Set again after the reset, so that an empty list means no latency is left and not that the
    // waits went to another sleeper.
    OstrelSim::setSleeper([&](microseconds wait) { waits.push_back(wait); });
    controller = arrayControllers().at(0);
    EXPECT_TRUE(run().empty());
}

// Latencies form an ordered list in which the first entry that selects a request decides its wait.
// The waits are added up for each device.
TEST(Latency, CommandsMayCostDifferentlyAndEachDeviceCountsWhatItWaited)
{
    std::vector<std::chrono::microseconds> waits;
    OstrelSim::setSleeper([&](std::chrono::microseconds wait) { waits.push_back(wait); });
    void *controller = arrayControllers().at(0);
    using std::chrono::microseconds;
    // Setting starts a new list and adding appends to it, so the narrow entry must come first to
    // win over the one for the whole control code.
    OstrelSim::setLatency(microseconds(3000), {.controlCode = OSTREL_CONTROL_BMIC, .code = 0x11});
    OstrelSim::addLatency(microseconds(500), {.controlCode = OSTREL_CONTROL_BMIC});
    // A later entry never overrides an earlier one that already selects the request.
    OstrelSim::addLatency(microseconds(9), {.controlCode = OSTREL_CONTROL_BMIC, .code = 0x11});
    BmicCall identify(0x11);
    identify.send(controller);
    sense(controller, 0x64, 512);
    // The identify request takes the first entry and the other command falls through to the
    // second. The 9 does not appear, and the two waits are not added together for one request.
    EXPECT_EQ(waits, (std::vector<microseconds>{microseconds(3000), microseconds(500)}));
    // The sum of both waits, 3000 + 500. The SEP behind the controller received neither request,
    // so its count stays at 0.
    EXPECT_EQ(OstrelSim::busyTime("ctl0"), microseconds(3500));
    EXPECT_EQ(OstrelSim::busyTime("ctl0/enc0/sep0"), microseconds(0));

    // Setting the latency anew starts the count again.
    OstrelSim::setLatency(microseconds(1), {.code = 0x3B});
    // The count is cleared although the new entry selects another command.
    EXPECT_EQ(OstrelSim::busyTime("ctl0"), microseconds(0));
}

} // namespace
