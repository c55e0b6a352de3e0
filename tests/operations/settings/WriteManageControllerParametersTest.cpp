/*
 * Tests the operation that changes the cache split, the controller parameters and surface analysis
 * in a single request, mostly against a simulated ctl0. controllerWith writes the fleet text,
 * discovered loads and enumerates it, and manage performs the operation; the tests then compare
 * the opcodes logged, the bytes of the last write and what a new sense returns. Opcode lists are
 * compared whole and in order, so the log has to be cleared after any other traffic and read
 * before sensed adds its own command. The later tests cover when the operation is offered, how it
 * describes its arguments and whether its settings survive a save and reload.
 */
#include "tests/operations/settings/BootScene.h"
#include "tests/operations/settings/CapabilityDump.h"
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/settings/CacheVocabulary.h"
#include "operations/settings/WriteManageControllerParameters.h"

#include "operations/common/ControllerVocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/payloads/SurfaceAnalysisSettings.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "schema/ArrayController.h"
#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace SettingsScene;
using namespace BootScene;

constexpr uint8_t kIdentify = 0x11;
// The cache, the parameters and surface analysis have a sense that reads their record and a set
// that writes it. The expected lists below are built from these codes.
constexpr uint8_t kSenseParameters = 0x64;
constexpr uint8_t kSetParameters = 0x63;
constexpr uint8_t kSenseCache = 0xC1;
constexpr uint8_t kSetCache = 0xC0;
constexpr uint8_t kSenseSurface = 0x70;
constexpr uint8_t kSetSurface = 0x60;
constexpr std::size_t kRecordAt = 1456; // where the simulated controller keeps its surface record

// ctl0 with a logical drive on one drive, its cache, a surface-analysis record and an access id;
// the keys given replace nothing and come last.
std::string controllerWith(const std::string &keys)
{
    // describedRecord repeats these surface values, so the two have to change together. The
    // fourteen schedule bytes all differ, so a byte that lands on the wrong weekday shows up.
    return DiscoveryScene::simctl001With(
        R"(, "accessId": "SECRETACCESSID1", "surfaceDelay": 30,
        "logicalDrives": [{"number": 0, "drives": [0]}], "physicalDrives": [{"number": 0, "boxIndex": 0}],
        "enclosures": [{"boxIndex": 0}],
        "surfaceAnalysis": {"priority": 64, "idleDelay": 20, "idleStart": [1, 2, 3, 4, 5, 6, 7],
                            "idleDuration": [8, 9, 10, 11, 12, 13, 14]})" +
        keys);
}

// 512 MB at 50 percent starts out as 256 for reading and 256 for writing, which the failure test
// counts on when no new split was made.
const char kCache[] = R"(, "cache": {"memoryMB": 512, "readPercent": 50, "batteries": 1})";

// Discovery is attached before the enumeration that needs it, and the log is cleared last so that
// a test does not see the commands of the enumeration.
Core::DevicePtr discovered(const std::string &fleet)
{
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(fleet);
    DiscoveryScene::reenumerate();
    OstrelSim::clearRequestLog();
    return DiscoveryScene::firstController();
}

Core::OperationReturn manage(const Core::DevicePtr &device, const Arguments &arguments)
{
    return perform(device, Core::DeviceOperationPtr(new Operations::WriteManageControllerParameters()), arguments);
}

// Reads a little-endian word: the bytes 0x80, 0x01 give 0x0180, which is 384. A buffer too short
// for the word gives 0xFFFF, a value no table here expects, so the comparison fails without a read
// past the end.
uint16_t wordAt(const Bytes &bytes, std::size_t offset)
{
    return bytes.size() < offset + 2 ? 0xFFFF : static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The controller's reply to a sense, as the library receives it.
template <class Trait>
Bytes sensed(const Core::DevicePtr &device)
{
    // A device that is not an array controller, or a command that fails, gives an empty result,
    // which wordAt turns into 0xFFFF. The sense goes through the same request log as the
    // operation, so callers clear or read the log around it.
    auto *controller = dynamic_cast<Schema::ArrayController *>(device.get());
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    SenseControllerCommand<Trait> sense(0, 0);
    if (controller == nullptr || !Operations::runBmicCommand(sense, controller, result))
        return {};
    return Bytes(sense.payloadData(), sense.payloadData() + sense.payload().length());
}

// The offsets at which two records differ.
std::vector<std::size_t> differences(const Bytes &before, const Bytes &after)
{
    // Compares up to the shorter of the two lengths, so a difference in size is not reported here.
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i])
            found.push_back(i);
    return found;
}

TEST(WriteManageControllerParametersTest, SplitsTheCacheByTheWritePercentageOfTheMemory)
{
    struct Case {
        const char *name;
        const char *cache;
        Arguments arguments;
        uint16_t write;
        uint16_t read;
    };
    // With a size shift of 1 the two expected words, 192 and 64, still add up to the 256 given
    // here: the split is counted in the controller's units and not in a shifted figure.
    const char *shifted = R"(, "cache": {"memoryMB": 256, "sizeShift": 1, "readPercent": 50, "batteries": 1})";
    // The write share is what the read percentage leaves: 25 percent of 512 for reading gives 128,
    // and 384 for writing. The percentage may have a fraction, so 12.5 gives 64 and 448. In a
    // ratio text the read part comes first, so 75_25 means 384 for reading and 128 for writing.
    const Case cases[] = {
        {"a quarter for reading", kCache, {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "25"}}, 384, 128},
        {"units of two", shifted, {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "25"}}, 192, 64},
        {"all for writing", kCache, {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "0"}}, 512, 0},
        {"all for reading", kCache, {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "100"}}, 0, 512},
        {"a fraction", kCache, {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "12.5"}}, 448, 64},
        {"a ratio text", kCache, {{ATTR_NAME_CACHE_RATIO, "ATTR_VALUE_CACHE_RATIO_75_25"}}, 128, 384},
        {"the percentage wins over the text",
         kCache,
         {{ATTR_NAME_CACHE_RATIO, "ATTR_VALUE_CACHE_RATIO_75_25"}, {ATTR_NAME_CACHE_RATIO_READ_PERCENT, "25"}},
         384,
         128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = discovered(controllerWith(c.cache));
        // Kept to show below which bytes the operation altered. This sense is logged as well,
        // hence the second clearing.
        const Bytes before = sensed<SenseControllerCacheConfigStatusTrait>(controller);
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = manage(controller, c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // The identify is sent because a cache argument is present. The parameters are sensed
        // although none was named, but they are not written back.
        EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("ctl0"),
                  (std::vector<uint8_t>{kIdentify, kSenseCache, kSenseParameters, kSetCache}));
        const Bytes sent = lastDataOut("ctl0", kSetCache);
        EXPECT_EQ(wordAt(sent, 6), c.write);
        EXPECT_EQ(wordAt(sent, 4), c.read);
        // The operation edits the record it has sensed, so outside the two split words at bytes 4
        // to 7 the controller must get back its own bytes.
        for (std::size_t at : differences(before, sent))
            EXPECT_TRUE(at >= 4 && at < 8) << "byte " << at << " is not the split's";
        const Bytes after = sensed<SenseControllerCacheConfigStatusTrait>(controller);
        EXPECT_EQ(wordAt(after, 6), c.write) << "the controller keeps the split";
    }
}

TEST(WriteManageControllerParametersTest, RefusesAValueOutOfItsRangeBeforeSendingAnything)
{
    struct Case {
        const char *name;
        Arguments arguments;
        const char *argumentName;
    };
    // The values are judged before they are narrowed: 300 would become 44 in one byte, which is a
    // valid time-out. "nan" needs care because each ordered comparison with a NaN is false, so a
    // test for "below 0 or above 100" alone would let it through. In the last row Monday's start
    // is listed first, yet the POST time-out is named, so the order of the list does not decide.
    const Case cases[] = {
        {"read percentage above 100",
         {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "101"}},
         ATTR_NAME_CACHE_RATIO_READ_PERCENT},
        {"negative read percentage", {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "-5"}}, ATTR_NAME_CACHE_RATIO_READ_PERCENT},
        {"read percentage no number",
         {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "nan"}},
         ATTR_NAME_CACHE_RATIO_READ_PERCENT},
        {"a ratio of more than the whole",
         {{ATTR_NAME_CACHE_RATIO, "ATTR_VALUE_CACHE_RATIO_75_75"}},
         ATTR_NAME_CACHE_RATIO},
        {"a ratio without its parts", {{ATTR_NAME_CACHE_RATIO, "ATTR_VALUE_CACHE_RATIO_"}}, ATTR_NAME_CACHE_RATIO},
        {"POST time-out 300, not 44", {{ATTR_NAME_POST_PROMPT_TIMEOUT, "300"}}, ATTR_NAME_POST_PROMPT_TIMEOUT},
        {"POST time-out that is no number", {{ATTR_NAME_POST_PROMPT_TIMEOUT, "15s"}}, ATTR_NAME_POST_PROMPT_TIMEOUT},
        {"a negative delay", {{ATTR_NAME_SURFACE_ANALYSIS_DELAY, "-5"}}, ATTR_NAME_SURFACE_ANALYSIS_DELAY},
        {"a delay that is no number", {{ATTR_NAME_SURFACE_ANALYSIS_DELAY, "abc"}}, ATTR_NAME_SURFACE_ANALYSIS_DELAY},
        {"a negative extended delay",
         {{ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED, "-5"}},
         ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED},
        {"a delay that is no number beside a priority",
         {{ATTR_NAME_SURFACE_ANALYSIS_PRIORITY, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_HIGH},
          {ATTR_NAME_SURFACE_ANALYSIS_DELAY, "abc"}},
         ATTR_NAME_SURFACE_ANALYSIS_DELAY},
        {"a weekday hour past the day",
         {{ATTR_NAME_SURFACE_ANALYSIS_PRIORITY, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_LOW},
          {ATTR_NAME_FRIDAY_SCHEDULE_DURATION, "25"}},
         ATTR_NAME_FRIDAY_SCHEDULE_DURATION},
        {"the first bad one is named",
         {{ATTR_NAME_MONDAY_SCHEDULE_START, "-1"}, {ATTR_NAME_POST_PROMPT_TIMEOUT, "256"}},
         ATTR_NAME_POST_PROMPT_TIMEOUT},
    };
    // One controller can serve all rows, since a refused request sends nothing and so changes
    // nothing.
    const Core::DevicePtr controller = discovered(controllerWith(kCache));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = manage(controller, c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_INVALID);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argumentName);
        // Not even the identify goes out, so the arguments are checked before the controller is
        // asked anything, including in the rows that name a cache ratio.
        EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("ctl0"), std::vector<uint8_t>{});
    }
}

TEST(WriteManageControllerParametersTest, RefusesACacheSplitOnASplitCacheController)
{
    const Core::DevicePtr controller = discovered(controllerWith(std::string(kCache) + R"(, "splitCache": true)"));
    // The POST time-out is valid by itself, but it is not set either: the split cache ends the
    // whole request after the identify.
    const Core::OperationReturn result =
        manage(controller, {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "25"}, {ATTR_NAME_POST_PROMPT_TIMEOUT, "30"}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILED);
    EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), ATTR_VALUE_OPERATION_FAILURE_REASON_HAS_SPLIT_CACHE);
    EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("ctl0"), std::vector<uint8_t>{kIdentify});

    OstrelSim::clearRequestLog();
    EXPECT_EQ(text(manage(controller, {{ATTR_NAME_POST_PROMPT_TIMEOUT, "30"}}), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("ctl0"),
              (std::vector<uint8_t>{kSenseCache, kSenseParameters, kSetParameters}))
        << "without a cache argument the split cache does not matter";
}

TEST(WriteManageControllerParametersTest, EditsOnlyTheNamedControllerParameters)
{
    // Byte offsets within the 512-byte parameter record.
    constexpr std::size_t rebuild = 14;
    constexpr std::size_t expand = 15;
    constexpr std::size_t timeout = 120;
    struct Case {
        const char *name;
        Arguments arguments;
        std::vector<std::pair<std::size_t, uint8_t>> changed;
    };
    // A priority is stored as one byte: 118 for high, 64 for medium and 0 for low. An unknown
    // priority text is not refused like a number out of range but stored as low.
    const Case cases[] = {
        {"POST time-out", {{ATTR_NAME_POST_PROMPT_TIMEOUT, "30"}}, {{timeout, 30}}},
        {"expand high", {{ATTR_NAME_EXPAND_PRIORITY, ATTR_VALUE_EXPAND_PRIORITY_HIGH}}, {{expand, 118}}},
        {"expand medium", {{ATTR_NAME_EXPAND_PRIORITY, ATTR_VALUE_EXPAND_PRIORITY_MEDIUM}}, {{expand, 64}}},
        {"expand low", {{ATTR_NAME_EXPAND_PRIORITY, ATTR_VALUE_EXPAND_PRIORITY_LOW}}, {{expand, 0}}},
        {"expand unknown reads as low",
         {{ATTR_NAME_EXPAND_PRIORITY, "ATTR_VALUE_EXPAND_PRIORITY_URGENT"}},
         {{expand, 0}}},
        {"rebuild high and time-out 0",
         {{ATTR_NAME_REBUILD_PRIORITY, ATTR_VALUE_REBUILD_PRIORITY_HIGH}, {ATTR_NAME_POST_PROMPT_TIMEOUT, "0"}},
         {{rebuild, 118}, {timeout, 0}}},
    };
    const Core::DevicePtr controller = discovered(controllerWith(kCache));
    // The pattern gives neighbouring bytes different values and repeats only after 256 bytes, so a
    // shifted or overwritten byte is noticed. Byte 14 holds 14 * 7 + 3 = 101, for example, and
    // byte 120 holds 843 cut to 75.
    Bytes before(512);
    for (std::size_t i = 0; i < before.size(); ++i)
        before[i] = static_cast<uint8_t>(i * 7 + 3);
    // The prepared reply makes the sense return the same record in each row, whatever the rows
    // before have written.
    DiscoveryScene::answerBmic("ctl0", kSenseParameters, static_cast<const void *>(before.data()), before.size());
    for (std::size_t i = 136; i < 156; ++i)
        before[i] = 0; // the password and access id, as test reads give them
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = manage(controller, c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("ctl0"),
                  (std::vector<uint8_t>{kSenseCache, kSenseParameters, kSetParameters}));
        // Starting from the full record and patching only the named bytes makes the comparison
        // cover all 512 bytes, so an edit that touched anything else would fail.
        Bytes expected = before;
        for (const auto &[at, value] : c.changed)
            expected[at] = value;
        EXPECT_EQ(lastDataOut("ctl0", kSetParameters), expected);
    }
}

// The surface record as the fleet of controllerWith describes it, before any change.
_SURFACE_ANALYSIS_SETTINGS describedRecord()
{
    // The fields not set here have to be zero, because the tests compare the record as a whole.
    // The options and the scan frequency are not in the fleet text; they are what the simulated
    // controller fills in by itself.
    _SURFACE_ANALYSIS_SETTINGS record{};
    record.dwOptions = 3;
    record.wSurfaceAnalysisPriority = 64;
    record.wConcurrentIdleDelay = 20;
    record.bNextScanFrequency = 1;
    for (uint8_t day = 0; day < 7; ++day) {
        // Day 0 is Sunday, so the starts run from 1 to 7 and the durations from 8 to 14, as in the
        // fleet text.
        record.bExpectedIdleTimeStart[day] = static_cast<uint8_t>(day + 1);
        record.bExpectedIdleTimeDuration[day] = static_cast<uint8_t>(day + 8);
    }
    return record;
}

Bytes bytesOf(const _SURFACE_ANALYSIS_SETTINGS &record)
{
    // Takes the record as it lies in memory. The callers compare it with 64-byte slices of a
    // reply, so the structure has to be exactly that size for them to match.
    const auto *bytes = reinterpret_cast<const uint8_t *>(&record);
    return Bytes(bytes, bytes + sizeof record);
}

TEST(WriteManageControllerParametersTest, SetsSurfaceAnalysisByItsPriority)
{
    struct Case {
        const char *name;
        Arguments arguments;
        // The delay stands twice in what is sent, once in the status and once as the idle delay of
        // the record. The two differ in the disabled row, so they are listed apart.
        uint16_t delay; // of the status
        uint32_t options;
        uint16_t priority;
        uint16_t idleDelay;
        // False where the operation clears the start and duration of all seven weekdays, as it
        // does for idle and disabled.
        bool keepsSchedule;
        std::vector<std::pair<int, uint8_t>> starts; // weekday (Sunday 0) and its new start
    };
    const char *priority = ATTR_NAME_SURFACE_ANALYSIS_PRIORITY;
    // A delay is cut to 30 and then stored in tenths: 45 becomes 30 and is sent as 300, and 2 is
    // sent as 20. The cut comes before the narrowing, or 65537 would shrink to 1. Without a delay
    // argument zero is sent. Disabled ignores the argument: the status keeps the 30 that
    // controllerWith gives as surfaceDelay, and the idle delay of the record becomes 0.
    const Case cases[] = {
        {"high without a delay", {{priority, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_HIGH}}, 0, 3, 118, 0, true, {}},
        {"high, delay 45 cut to 30",
         {{priority, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_HIGH}, {ATTR_NAME_SURFACE_ANALYSIS_DELAY, "45"}},
         300,
         3,
         118,
         300,
         true,
         {}},
        {"high, delay past 16 bits cut to 30",
         {{priority, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_HIGH}, {ATTR_NAME_SURFACE_ANALYSIS_DELAY, "65537"}},
         300,
         3,
         118,
         300,
         true,
         {}},
        {"medium", {{priority, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_MEDIUM}}, 0, 3, 64, 0, true, {}},
        {"low with Monday's start",
         {{priority, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_LOW}, {ATTR_NAME_MONDAY_SCHEDULE_START, "2"}},
         0,
         3,
         1,
         0,
         true,
         {{1, 2}}},
        {"idle",
         {{priority, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_IDLE}, {ATTR_NAME_SURFACE_ANALYSIS_DELAY, "2"}},
         20,
         0,
         0,
         20,
         false,
         {}},
        {"disabled",
         {{priority, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_DISABLED}, {ATTR_NAME_SURFACE_ANALYSIS_DELAY, "2"}},
         30,
         3,
         0,
         0,
         false,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = discovered(controllerWith(kCache));
        const Core::OperationReturn result = manage(controller, c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // The surface record is sensed after the two senses that open a request, and then written
        // back edited. Cache and parameters are not written, since no argument names them.
        EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("ctl0"),
                  (std::vector<uint8_t>{kSenseCache, kSenseParameters, kSenseSurface, kSetSurface}));
        // Read before sensed sends a further command, because the last entry has to be the surface
        // write.
        const std::vector<OstrelSim::LogEntry> calls = callsOf(OstrelSim::Function::ControlObject);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().parameter, 1u) << "the whole status";
        const Bytes sent = lastDataOut("ctl0", kSetSurface);
        // The whole status is sent, with the record inside it. This check also guards the slice
        // taken at kRecordAt below.
        ASSERT_EQ(sent.size(), sizeof(_SURFACE_STATUS));
        EXPECT_EQ(wordAt(sent, 100), c.delay);
        _SURFACE_ANALYSIS_SETTINGS expected = describedRecord();
        expected.dwOptions = c.options;
        expected.wSurfaceAnalysisPriority = c.priority;
        expected.wConcurrentIdleDelay = c.idleDelay;
        // The expected record starts as the fleet describes it, so fields that a row does not
        // mention are checked for being left alone.
        if (!c.keepsSchedule) {
            std::memset(expected.bExpectedIdleTimeStart, 0, 7);
            std::memset(expected.bExpectedIdleTimeDuration, 0, 7);
        }
        for (const auto &[day, start] : c.starts)
            expected.bExpectedIdleTimeStart[day] = start;
        EXPECT_EQ(Bytes(sent.begin() + kRecordAt, sent.begin() + kRecordAt + 64), bytesOf(expected));
        const Bytes after = sensed<SenseSurfaceStatusTrait>(controller);
        ASSERT_GE(after.size(), kRecordAt + 64);
        EXPECT_EQ(Bytes(after.begin() + kRecordAt, after.begin() + kRecordAt + 64), bytesOf(expected))
            << "read back by the sense";
    }
}

TEST(WriteManageControllerParametersTest, LeavesSurfaceAnalysisAloneWithoutARecordInsideTheReply)
{
    struct Case {
        const char *name;
        const char *surface;
    };
    // Offset 0 stands for no record. At 1500 the 64 bytes would end at 1564, past the reply. The
    // last offset is the largest 32-bit number: adding 64 to it in 32 bits wraps round to 63,
    // which would look like a place inside the reply.
    const Case cases[] = {
        {"no record", R"(, "surfaceAnalysis": {"offset": 0})"},
        {"a record reaching past the reply", R"(, "surfaceAnalysis": {"offset": 1500})"},
        {"a record far past the reply", R"(, "surfaceAnalysis": {"offset": 4294967295})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The later "surfaceAnalysis" key of the fleet text replaces the scene's.
        const Core::DevicePtr controller = discovered(controllerWith(c.surface));
        const Core::OperationReturn result =
            manage(controller, {{ATTR_NAME_SURFACE_ANALYSIS_PRIORITY, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_HIGH}});
        // The priority is passed over and the request still succeeds; only the missing write tells
        // that nothing was set.
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_FALSE(DiscoveryScene::sentTo("ctl0", kSetSurface));
    }
}

TEST(WriteManageControllerParametersTest, SetsTheDelayAloneWithoutAPriority)
{
    struct Case {
        const char *name;
        Arguments arguments;
        // Empty when the row expects no surface write at all.
        std::optional<uint16_t> delay;
    };
    // A plain delay is cut to 30 and multiplied by ten, so 12 is sent as 120 and 31 as 300. The
    // extended delay is already in tenths: 7 goes out as 7, and 400 is cut to 300. When both are
    // given the extended one is used.
    const Case cases[] = {
        {"plain delay 12", {{ATTR_NAME_SURFACE_ANALYSIS_DELAY, "12"}}, 120},
        {"plain delay cut to 30", {{ATTR_NAME_SURFACE_ANALYSIS_DELAY, "31"}}, 300},
        {"only the extended of both, cut to 300",
         {{ATTR_NAME_SURFACE_ANALYSIS_DELAY, "12"}, {ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED, "400"}},
         300},
        {"extended 7", {{ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED, "7"}}, 7},
        // Past 16 bits a delay is still more than the largest, not what is left of it.
        {"plain delay past 16 bits cut to 30", {{ATTR_NAME_SURFACE_ANALYSIS_DELAY, "65537"}}, 300},
        {"extended past 16 bits cut to 300", {{ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED, "65536"}}, 300},
        {"a schedule without a priority does nothing", {{ATTR_NAME_MONDAY_SCHEDULE_START, "2"}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = discovered(controllerWith(kCache));
        const Core::OperationReturn result = manage(controller, c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(DiscoveryScene::sentTo("ctl0", kSetSurface), c.delay.has_value());
        // Without a priority the record is not read first, as the write carries nothing but the
        // delay.
        EXPECT_FALSE(DiscoveryScene::sentTo("ctl0", kSenseSurface));
        // No surface write was made in such a row, so there is no data to look at.
        if (!c.delay)
            continue;
        const Bytes sent = lastDataOut("ctl0", kSetSurface);
        EXPECT_EQ(sent.size(), 512u);
        EXPECT_EQ(wordAt(sent, 0), *c.delay);
        // Of the 512 bytes the first two hold the delay, which leaves 510 that must be zero.
        EXPECT_EQ(std::count(sent.begin() + 2, sent.end(), 0), 510) << "the rest is zero";
        // Parameter 0 goes with this short form, where a write of the whole status carries 1.
        EXPECT_EQ(callsOf(OstrelSim::Function::ControlObject).back().parameter, 0u);
        // The delay is sent as the first word, but the controller reports it at byte 100 of its
        // status.
        EXPECT_EQ(wordAt(sensed<SenseSurfaceStatusTrait>(controller), 100), *c.delay);
    }
}

TEST(WriteManageControllerParametersTest, AFailedCommandEndsTheRequestAndKeepsWhatWasSet)
{
    struct Case {
        const char *name;
        uint8_t failing;
        Arguments arguments;
        std::vector<uint8_t> sent;
    };
    // Touches all three areas, so that the lists below show the order of a full request: identify,
    // both senses, the cache, the parameters and surface analysis last.
    const Arguments everything = {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "25"},
                                  {ATTR_NAME_POST_PROMPT_TIMEOUT, "30"},
                                  {ATTR_NAME_SURFACE_ANALYSIS_PRIORITY, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_HIGH}};
    // The failing command is the last in each list, since it is logged although it was refused.
    // Both senses come before the first write, so a failed parameter sense leaves the cache
    // untouched, while a failed parameter write comes after the new split.
    const Case cases[] = {
        {"identify", kIdentify, everything, {kIdentify}},
        {"parameter sense", kSenseParameters, everything, {kIdentify, kSenseCache, kSenseParameters}},
        {"parameter set after the cache's",
         kSetParameters,
         everything,
         {kIdentify, kSenseCache, kSenseParameters, kSetCache, kSetParameters}},
        {"surface sense",
         kSenseSurface,
         everything,
         {kIdentify, kSenseCache, kSenseParameters, kSetCache, kSetParameters, kSenseSurface}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = discovered(controllerWith(kCache));
        // The fault is set after discovered, so that it meets the operation and not the
        // enumeration.
        DiscoveryScene::failBmic("ctl0", c.failing);
        const Core::OperationReturn result = manage(controller, c.arguments);
        EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(result, ATTR_NAME_SCSI_SENSE_KEY), "5");
        EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("ctl0"), c.sent);
        // Nothing is rolled back. Where the expected list contains the cache write, the write
        // share reads 384, three quarters of 512; otherwise it is still the 256 of the 50 percent
        // in kCache. None of the rows makes the cache sense fail, so this check can still use it.
        const bool cacheSet = std::count(c.sent.begin(), c.sent.end(), kSetCache) != 0;
        EXPECT_EQ(wordAt(sensed<SenseControllerCacheConfigStatusTrait>(controller), 6), cacheSet ? 384 : 256)
            << "a split made before the failure stays";
    }
}

TEST(WriteManageControllerParametersTest, IsOfferedOnConfiguredLocalControllers)
{
    const Core::DevicePtr controller = discovered(controllerWith(kCache));
    const Core::DevicePtr drive(new Schema::PhysicalDrive(OstrelDeviceRecord(), 5, 0));
    controller->AddChildDevice(drive);
    Core::AttributePublisher::Publish(*drive, Core::Attribute(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK));
    struct Case {
        const char *name;
        const char *location;
        const char *logicalDrives;
        const char *reason;
    };
    // Each refusing row departs from the first in one value only, so the reason can be traced to
    // it. Publishing has to replace the value left by the row before.
    const Case cases[] = {
        {"configured", ATTR_VALUE_LOCATION_LOCAL, "1", "available"},
        {"remote", ATTR_VALUE_LOCATION_REMOTE, "1", ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"no logical drive", ATTR_VALUE_LOCATION_LOCAL, "0", ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED},
    };
    const Core::DeviceOperationPtr operation(new Operations::WriteManageControllerParameters());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::AttributePublisher::Publish(*controller, Core::Attribute(ATTR_NAME_LOCATION, c.location));
        Core::AttributePublisher::Publish(*controller, Core::Attribute(ATTR_NAME_LOGICAL_DRIVE_COUNT, c.logicalDrives));
        const Core::FilterReturn answer = operation->GetFilter()->Apply(controller);
        EXPECT_EQ(answer.IsAvailable() ? "available" : text(answer, ATTR_NAME_UNAVAILABLE_REASON), c.reason);
    }
}

TEST(WriteManageControllerParametersTest, SendsThroughTheStorageSystemItself)
{
    DiscoveryScene::loadFleet(DiscoveryScene::box1With(""));
    ASSERT_NE(DiscoveryScene::storageSystemEnclosure().get(), nullptr);
    // Takes the first child of the root, so it relies on the storage system standing first in this
    // fleet's tree.
    const Core::DevicePtr storageSystem = *Core::DeviceFactory().GetRoot()->BeginChildren();
    OstrelSim::clearRequestLog();
    const Core::OperationReturn result = manage(storageSystem, {{ATTR_NAME_POST_PROMPT_TIMEOUT, "30"}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // The commands go to the storage system's own device, in the same order as for a controller.
    // No identify is sent, since there is no cache argument.
    EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("box0"),
              (std::vector<uint8_t>{kSenseCache, kSenseParameters, kSetParameters}));
    const Bytes sent = lastDataOut("box0", kSetParameters);
    ASSERT_EQ(sent.size(), 512u);
    // Byte 120 is the POST time-out, as in the test of the single parameters.
    EXPECT_EQ(sent[120], 30);
}

// The argument description of the discovered ctl0 of the fleet against a golden file; the
// adjustment changes the tree's attributes first.
void expectCapability(const std::string &fleet, const char *golden,
                      const std::function<void(const Core::DevicePtr &)> &adjust = {})
{
    SCOPED_TRACE(golden);
    const Core::DevicePtr controller = discovered(fleet);
    // Calling an empty std::function throws, and the default argument is an empty one.
    if (adjust)
        adjust(controller);
    Operations::WriteManageControllerParameters operation;
    // The description is taken after the adjustment because it follows the attributes then on the
    // controller.
    EXPECT_EQ(dumpCapability(operation.GetCapability(controller)), goldenText(golden));
}

TEST(WriteManageControllerParametersTest, DescribesTheArgumentsTheControllerOffers)
{
    expectCapability(controllerWith(kCache), "parameters-battery-backed.txt");
    // With 128 of 512 not backed by the battery, 384 remain, the three quarters in the file's
    // name.
    expectCapability(controllerWith(R"(, "cache": {"memoryMB": 512, "nonBatteryBacked": 128, "batteries": 1})"),
                     "parameters-three-quarters-backed.txt");
    expectCapability(controllerWith(std::string(kCache) + R"(, "splitCache": true)"), "parameters-split-cache.txt");
    expectCapability(controllerWith(""), "parameters-no-board.txt");
    expectCapability(controllerWith(R"(, "cache": {"memoryMB": 512, "noBatteryWriteCache": true})"),
                     "parameters-no-battery-write-cache.txt");
    // More unbacked memory than there is in total: 512 less 600 would wrap round to a huge number
    // in unsigned arithmetic, so the golden file pins what is offered in that case.
    expectCapability(controllerWith(R"(, "cache": {"memoryMB": 512, "nonBatteryBacked": 600, "batteries": 1})"),
                     "parameters-more-unbacked-than-memory.txt");
    expectCapability(controllerWith(std::string(kCache) + R"(, "alternateCacheAlgorithm": true)"),
                     "parameters-alternate-steps.txt", [](const Core::DevicePtr &controller) {
                         // remote steps by 10, the alternate algorithm by 50 over it
                         Core::AttributePublisher::Publish(
                             *controller, Core::Attribute(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE));
                     });
    expectCapability(controllerWith(kCache), "parameters-remote-steps.txt", [](const Core::DevicePtr &controller) {
        Core::AttributePublisher::Publish(*controller, Core::Attribute(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE));
    });
}

TEST(WriteManageControllerParametersTest, DescribesSurfaceAnalysisWithItsScheduleAndOneSharedDelay)
{
    const auto withPriority = [](const Core::DevicePtr &controller) {
        // Monday's schedule covers a full day from midnight, while Friday's starts at 22 and runs
        // for 6 hours, past the end of the day.
        const std::pair<const char *, const char *> attributes[] = {
            {ATTR_NAME_SURFACE_ANALYSIS_PRIORITY, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_MEDIUM},
            {ATTR_NAME_SURFACE_ANALYSIS_DELAY, "15"},
            {ATTR_NAME_MONDAY_SCHEDULE_START, "0"},
            {ATTR_NAME_MONDAY_SCHEDULE_DURATION, "24"},
            {ATTR_NAME_FRIDAY_SCHEDULE_START, "22"},
            {ATTR_NAME_FRIDAY_SCHEDULE_DURATION, "6"},
        };
        for (const auto &[name, value] : attributes)
            Core::AttributePublisher::Publish(*controller, Core::Attribute(name, value));
        // The old value is removed first, so that the one set below is the only one the
        // description can find.
        controller->RemovePrivateAttribute(ATTR_NAME_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE);
        controller->SetPrivateAttribute(
            Core::PrivateAttribute(ATTR_NAME_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE,
                                   Common::Any(Common::string(ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_TRUE))));
    };
    expectCapability(controllerWith(kCache), "parameters-surface-priority.txt", withPriority);

    // Still the tree that expectCapability has just discovered and adjusted; enumerating again
    // here could lose the attributes.
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    Operations::WriteManageControllerParameters operation;
    const Core::CapabilityPtr root = operation.GetCapability(controller);
    // Plain pointers into the tree owned by `root`, which therefore has to outlive them.
    std::vector<Core::Capability *> delays;
    // Walks three levels: the argument, the values it can take, and the arguments nested below a
    // value. Only the nested delays are collected.
    for (auto argument = root->BeginChildren(); argument != root->EndChildren(); ++argument) {
        if ((*argument)->GetAttribute(ATTR_NAME_ATTRIBUTE_NAME) != ATTR_NAME_SURFACE_ANALYSIS_PRIORITY)
            continue;
        for (auto value = (*argument)->BeginChildren(); value != (*argument)->EndChildren(); ++value)
            for (auto nested = (*value)->BeginChildren(); nested != (*value)->EndChildren(); ++nested)
                if ((*nested)->GetAttribute(ATTR_NAME_ATTRIBUTE_NAME) == ATTR_NAME_SURFACE_ANALYSIS_DELAY)
                    delays.push_back(nested->get());
    }
    // Has to stop the test on a mismatch, because the next line takes the front of the list.
    ASSERT_EQ(delays.size(), 4u) << "high, medium, low and idle";
    // Pointers are compared, not contents: the four priorities must share a single delay object,
    // and four equal copies would fail.
    EXPECT_EQ(std::count(delays.begin(), delays.end(), delays.front()), 4) << "one class object";
}

TEST(WriteManageControllerParametersTest, KeepsWhatItSetInTheSavedStateForTheNextRun)
{
    const Core::DevicePtr controller = discovered(controllerWith(kCache));
    // The starting split, checked so that the later 25_75 is known to be a change.
    EXPECT_EQ(DiscoveryScene::attribute(controller, ATTR_NAME_CACHE_RATIO), "ATTR_VALUE_CACHE_RATIO_50_50");
    ASSERT_EQ(text(manage(controller, {{ATTR_NAME_CACHE_RATIO_READ_PERCENT, "25"},
                                       {ATTR_NAME_POST_PROMPT_TIMEOUT, "30"},
                                       {ATTR_NAME_EXPAND_PRIORITY, ATTR_VALUE_EXPAND_PRIORITY_HIGH},
                                       {ATTR_NAME_SURFACE_ANALYSIS_PRIORITY, ATTR_VALUE_SURFACE_ANALYSIS_PRIORITY_LOW},
                                       {ATTR_NAME_SURFACE_ANALYSIS_DELAY, "7"},
                                       {ATTR_NAME_SUNDAY_SCHEDULE_DURATION, "24"}}),
                   ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    const std::string file = (std::filesystem::path(testing::TempDir()) / "controller-parameters-state.json").string();
    ASSERT_TRUE(OstrelSim::saveFleetState(file).ok);
    std::ifstream in(file);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The digits are the first fourteen characters of the access id in controllerWith, so the two
    // have to change together.
    EXPECT_EQ(saved.find("5345435245544143434553534944"), std::string::npos) << "the access id in hexadecimal";

    // The original fleet is loaded first, with its 50 percent split and idle delay of 20, and the
    // saved state is laid over it. The new values found afterwards can therefore come only from
    // the file. The enumeration must follow both, or the attributes would not show the restored
    // state.
    DiscoveryScene::loadFleet(controllerWith(kCache));
    ASSERT_TRUE(OstrelSim::loadFleetState(file).ok);
    DiscoveryScene::reenumerate();
    const Core::DevicePtr again = DiscoveryScene::firstController();
    struct Read {
        const char *name;
        const char *value;
    };
    // The read share comes first in the ratio, so 25 percent reads as 25_75. The plain delay of 7
    // comes back as 70 in the extended attribute, which counts in tenths.
    const Read reads[] = {
        {ATTR_NAME_CACHE_RATIO, "ATTR_VALUE_CACHE_RATIO_25_75"},
        {ATTR_NAME_POST_PROMPT_TIMEOUT, "30"},
        {ATTR_NAME_EXPAND_PRIORITY, ATTR_VALUE_EXPAND_PRIORITY_HIGH},
        {ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED, "70"},
    };
    for (const Read &read : reads)
        EXPECT_EQ(DiscoveryScene::attributeOrAbsent(again, read.name), read.value) << read.name;
    // Only what the request named may differ from the described record: priority low is stored as
    // 1, the delay of 7 as 70, and Sunday's duration at index 0 as 24.
    _SURFACE_ANALYSIS_SETTINGS expected = describedRecord();
    expected.wSurfaceAnalysisPriority = 1;
    expected.wConcurrentIdleDelay = 70;
    expected.bExpectedIdleTimeDuration[0] = 24;
    const Bytes surface = sensed<SenseSurfaceStatusTrait>(again);
    ASSERT_GE(surface.size(), kRecordAt + 64);
    EXPECT_EQ(Bytes(surface.begin() + kRecordAt, surface.begin() + kRecordAt + 64), bytesOf(expected));
}

} // namespace
