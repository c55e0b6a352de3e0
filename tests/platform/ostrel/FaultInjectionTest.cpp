/*
 * Checks that failures can be injected into chosen simulator calls and how they reach the caller.
 * A test describes the call in a Match, by function, device, code or index, attaches an outcome,
 * and then makes the call; matching calls use the fault up unless it is set to repeat. A library
 * status stops the call before the record is written, a SCSI status replaces the device's answer,
 * and a command status alone is laid over that answer. The request log and the hooks let a test
 * check order and timing as well.
 */
#include "OstrelTestSupport.h"

#include <functional>
#include <optional>

namespace {

using namespace OstrelTest;
using OstrelSim::Fault;
using OstrelSim::Function;

// Record fields are read through unary plus: gtest binds its arguments to references, and a
// reference to a field of a packed record may be misaligned.

constexpr uint8_t kSenseControllerParameters = 0x64;

// Aims at one BMIC command, the controller parameters, and leaves the outcome to the caller. With
// no device given it matches whichever device receives the command.
Fault bmicFault(const std::string &device = {})
{
    Fault fault;
    fault.match = {.function = Function::ControlObject, .device = device, .code = kSenseControllerParameters};
    return fault;
}

TEST(FaultInjection, FaultsRepeatOnceNTimesOrAlways)
{
    struct Case {
        const char *name;
        uint32_t times;
        int failures;
    };
    // Five sends follow each injection, so one, three and unlimited uses give 1, 3 and 5 failures.
    const Case cases[] = {{"once", 1, 1}, {"three times", 3, 3}, {"always", OstrelSim::kAlways, 5}};
    void *controller = arrayControllers().at(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearFaults();
        Fault fault = bmicFault();
        fault.libraryStatus = OSTREL_STATUS_BUFFER_OVERRUN;
        fault.times = c.times;
        OstrelSim::injectFault(fault);
        int failures = 0;
        for (int i = 0; i < 5; ++i) {
            BmicCall call(kSenseControllerParameters);
            if (call.send(controller) != OSTREL_STATUS_SUCCESS)
                ++failures;
        }
        EXPECT_EQ(failures, c.failures);
    }
}

TEST(FaultInjection, InjectedOutcomesReachTheRecordAsTheCallerReadsThem)
{
    struct Case {
        const char *name;
        Fault fault;
        uint32_t result;
        uint8_t scsiStatus;
        uint16_t commandStatus;
        // 32 is what the call started with, so a library failure leaves it; otherwise it is the
        // sense length returned, 18 for the fixed format used here and 0 when there is no sense.
        uint32_t senseLength;
        // Fixed-format sense: the key is in byte 2, the additional code and its qualifier in bytes
        // 12 and 13, and byte 7 counts the bytes after it, 18 - 8 = 10. A first byte of 0xF0
        // instead of 0x70 marks the information in bytes 3 to 6 as valid.
        std::vector<uint8_t> senseHead; // the first sense bytes
        bool dataDelivered;
    };
    // Each change starts from a new fault, so no row inherits a setting from another.
    auto with = [](auto change) {
        Fault fault = bmicFault();
        change(fault);
        return fault;
    };
    const Case cases[] = {
        {"library status: nothing of the record is written",
         with([](Fault &f) { f.libraryStatus = OSTREL_STATUS_BUFFER_UNDERRUN; }),
         OSTREL_STATUS_BUFFER_UNDERRUN,
         kSentinelStatus,
         kSentinelCommandStatus,
         32,
         {0, 0, 0},
         false},
        {"unit attention",
         with([](Fault &f) {
             f.scsiStatus = 2;
             f.sense = {.key = 6, .asc = 0x29};
         }),
         0,
         2,
         1,
         18,
         {0x70, 0, 6, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x29, 0},
         false},
        {"check condition with information",
         with([](Fault &f) {
             f.scsiStatus = 2;
             // The information is big-endian in the reply: 0x01020304 appears as 1, 2, 3, 4.
             f.sense = {5, 0x2C, 1, 0x01020304};
         }),
         0,
         2,
         1,
         18,
         {0xF0, 0, 5, 1, 2, 3, 4, 10, 0, 0, 0, 0, 0x2C, 1},
         false},
        {"task set full has no sense", with([](Fault &f) { f.scsiStatus = 0x28; }), 0, 0x28, 1, 0, {0, 0, 0}, false},
        {"check condition with another command status",
         with([](Fault &f) {
             f.scsiStatus = 2;
             f.sense = {.key = 4};
             // Replaces the command status 1 that a check condition otherwise gets.
             f.commandStatus = 0xFF;
         }),
         0,
         2,
         0xFF,
         18,
         {0x70, 0, 4},
         false},
        {"returned sense length of one byte",
         with([](Fault &f) {
             f.scsiStatus = 2;
             f.sense = {.key = 6};
             // Changes the length reported, not the bytes written: the key in byte 2 still
             // arrives.
             f.senseLength = 1;
         }),
         0,
         2,
         1,
         1,
         {0x70, 0, 6},
         false},
        {"command status alone: the device still answers",
         with([](Fault &f) { f.commandStatus = 2; }),
         0,
         0,
         2,
         0,
         {0, 0, 0},
         true},
    };
    void *controller = arrayControllers().at(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::injectFault(c.fault);
        BmicCall call(kSenseControllerParameters);
        EXPECT_EQ(call.send(controller), c.result);
        EXPECT_EQ(+call.record.scsiStatus, c.scsiStatus);
        EXPECT_EQ(+call.record.commandStatus, c.commandStatus);
        EXPECT_EQ(+call.record.senseLength, c.senseLength);
        EXPECT_EQ(std::vector<uint8_t>(call.sense.begin(), call.sense.begin() + c.senseHead.size()), c.senseHead);
        // An 'S' at byte 140 is taken as the sign that the device's own reply arrived; a fault
        // that stops the request leaves it out.
        EXPECT_EQ(call.data[140] == 'S', c.dataDelivered);
        EXPECT_EQ(OstrelSim::requestLog().back().result, c.result);
    }
}

// Sends two near misses before the hit: the right command to ctl0 and another command to ctl1.
// Because the fault repeats without end, it would show on either if device or code were not
// compared, and it is still there for the third request.
TEST(FaultInjection, FaultsHitOnlyTheDeviceAndRequestTheyName)
{
    loadTwoControllerFleet();
    std::vector<void *> controllers = arrayControllers();
    Fault fault = bmicFault("ctl1");
    fault.scsiStatus = 2;
    fault.sense.key = 6;
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
    BmicCall other(kSenseControllerParameters);
    EXPECT_EQ(other.send(controllers[0]), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+other.record.scsiStatus, 0);
    BmicCall otherOpcode(0x11);
    EXPECT_EQ(otherOpcode.send(controllers[1]), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+otherOpcode.record.scsiStatus, 0); // the device's own answer, not the fault's
    BmicCall hit(kSenseControllerParameters);
    EXPECT_EQ(hit.send(controllers[1]), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+hit.record.scsiStatus, 2);
    EXPECT_EQ(hit.sense[2], 6);
}

// Another host's request between two of this host's: the hook runs once, before the request it
// matches, with the handle that request came through; its own request reaches the device first,
// and a fault on the matched request still applies. clearFaults withdraws a hook not yet used.
TEST(FaultInjection, AHookActsOnceJustBeforeTheRequestItMatches)
{
    constexpr uint8_t kIdentifyController = 0x11;
    OstrelSim::clearFaults();
    void *controller = arrayControllers().at(0);
    // The hook's action writes here through a reference, so the vector must outlive any hook that
    // can still run.
    std::vector<void *> reached;
    // The action sends a command of its own, whose opcode matches neither the hook nor the fault,
    // so it neither triggers the hook again nor uses up the fault.
    OstrelSim::hookRequest({.match = {.code = kSenseControllerParameters}, .action = [&reached](void *handle) {
                                reached.push_back(handle);
                                BmicCall own(kIdentifyController);
                                EXPECT_EQ(own.send(handle), OSTREL_STATUS_SUCCESS);
                            }});
    Fault fault = bmicFault();
    fault.libraryStatus = OSTREL_STATUS_BUFFER_OVERRUN;
    OstrelSim::injectFault(fault);
    OstrelSim::clearRequestLog();
    BmicCall first(kSenseControllerParameters);
    EXPECT_EQ(first.send(controller), OSTREL_STATUS_BUFFER_OVERRUN);
    BmicCall second(kSenseControllerParameters);
    EXPECT_EQ(second.send(controller), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(reached, std::vector<void *>{controller});
    std::vector<uint8_t> opcodes;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        opcodes.push_back(entry.opcode);
    // First the hook's identify, then the failed request that set it off, then the second request,
    // which runs with hook and fault both spent.
    EXPECT_EQ(opcodes,
              (std::vector<uint8_t>{kIdentifyController, kSenseControllerParameters, kSenseControllerParameters}));

    OstrelSim::hookRequest({.match = {.code = kSenseControllerParameters},
                            .action = [&reached](void *handle) { reached.push_back(handle); }});
    // The second hook has not run yet, so clearing must remove it: reached still has the one entry
    // from before.
    OstrelSim::clearFaults();
    BmicCall after(kSenseControllerParameters);
    after.send(controller);
    EXPECT_EQ(reached.size(), 1u);
}

TEST(FaultInjection, EveryFunctionCanBeMadeToFail)
{
    constexpr uint32_t kStatus = 0x80000042;
    void *controller = arrayControllers().at(0);
    struct Case {
        const char *name;
        OstrelSim::Match match;
        uint32_t (*call)(void *controller);
        // OstrelGetVersion does not return a status: its failure is 0, so that row cannot expect
        // kStatus.
        uint32_t failedAnswer;
    };
    const Case cases[] = {
        {"init status", {.function = Function::InitStatus}, [](void *) { return OstrelInitStatus(); }, kStatus},
        {"open",
         {.function = Function::OpenObject, .code = OSTREL_CLASS_ARRAY_CONTROLLERS},
         [](void *) {
             void *collection = nullptr;
             uint32_t status = OstrelOpenObject(nullptr, OSTREL_CLASS_ARRAY_CONTROLLERS, &collection, 0, 0);
             // When the open has failed, collection is null and this close is refused without
             // effect on the status returned; when it succeeded, the close keeps the handle from
             // being left open.
             OstrelCloseObject(collection);
             return status;
         },
         kStatus},
        {"information read",
         {.function = Function::GetObjectInfo, .device = "ctl0", .code = OSTREL_INFO_HOST_DEVICE},
         [](void *handle) {
             OSTREL_HOST_DEVICE_INFO record{};
             uint32_t length = sizeof record;
             return OstrelGetObjectInfo(handle, OSTREL_INFO_HOST_DEVICE, 0, &record, &length);
         },
         kStatus},
        {"rescan",
         {.function = Function::SetObjectInfo, .code = OSTREL_SET_RESCAN},
         [](void *handle) {
             uint8_t zeros[10] = {};
             uint32_t length = sizeof zeros;
             return OstrelSetObjectInfo(handle, OSTREL_SET_RESCAN, 0, zeros, &length);
         },
         kStatus},
        {"option read",
         {.function = Function::Option, .code = OSTREL_OPTION_BUS_RESCAN},
         [](void *) {
             uint32_t value = 0;
             return OstrelOption(OSTREL_OPTION_BUS_RESCAN, &value, OSTREL_OPTION_READ);
         },
         kStatus},
        {"version",
         {.function = Function::GetVersion},
         [](void *) {
             char buffer[32];
             return OstrelGetVersion(buffer, sizeof buffer);
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::injectFault({.match = c.match, .libraryStatus = kStatus});
        EXPECT_EQ(c.call(controller), c.failedAnswer);
        // A second call also proves the first failure came from the fault and not from the
        // arguments.
        EXPECT_NE(c.call(controller), c.failedAnswer); // the fault was used up
    }
}

// One helper call and one option read are enough: arrayControllers opens the collection,
// enumerates until the end and closes it, which with one controller makes four entries before the
// option's.
TEST(FaultInjection, RequestLogRecordsEveryCallInOrder)
{
    OstrelSim::clearRequestLog();
    std::vector<void *> controllers = arrayControllers();
    uint32_t value = 0;
    OstrelOption(OSTREL_OPTION_BUS_RESCAN, &value, OSTREL_OPTION_READ);
    std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
    struct Expected {
        Function function;
        uint32_t code;
        // For an option call this column holds the read action instead of a position.
        uint32_t index;
        uint32_t result;
    };
    const Expected expected[] = {
        {Function::OpenObject, OSTREL_CLASS_ARRAY_CONTROLLERS, 0, 0},
        {Function::EnumObject, OSTREL_CLASS_MEMBER, 0, 0},
        {Function::EnumObject, OSTREL_CLASS_MEMBER, 1, OSTREL_STATUS_NO_MORE_OBJECTS},
        {Function::CloseObject, 0, 0, 0},
        {Function::Option, OSTREL_OPTION_BUS_RESCAN, OSTREL_OPTION_READ, 0},
    };
    // Stops here on a mismatch, since the loop indexes expected by the log's length.
    ASSERT_EQ(log.size(), std::size(expected));
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].function, expected[i].function);
        EXPECT_EQ(log[i].code, expected[i].code);
        EXPECT_EQ(log[i].index, expected[i].index);
        EXPECT_EQ(log[i].result, expected[i].result);
    }
    // The enumerations name the collection they walk, by handle and by name, so that a fault can
    // select them; the close names the collection it closes.
    EXPECT_EQ(log[1].handle, log[3].handle);
    EXPECT_EQ(log[1].device, OstrelSim::kArrayControllersName);
    EXPECT_EQ(log[2].device, OstrelSim::kArrayControllersName);
}

// Every model command takes every kind of fault: a library status, a target status with sense
// (the device never sees the request, the data stays as the caller had it), and a command status
// laid over the device's own answer.
struct Outcome {
    uint8_t scsiStatus;
    uint16_t commandStatus;
    std::vector<uint8_t> data;
    std::vector<uint8_t> sense;
};

TEST(FaultInjection, EveryModelCommandTakesEveryKindOfFault)
{
    void *controller = arrayControllers().at(0);
    void *box = enumerate(hostBusAdapters().at(0), OSTREL_CLASS_REMOTE_DEVICE).at(0);
    struct Command {
        const char *name;
        // A BMIC identify of a SEP is a request to the controller, so ctl0 is named; a SCSI
        // command sent to the SEP's own address needs the SEP's name.
        std::string device; // the device the fault names
        uint8_t code;
        // One of the two is set in each row, and outcome picks whichever is there.
        std::function<ScsiCall()> scsi; // a SCSI request, or
        std::function<BmicCall()> bmic; // a BMIC one
    };
    // Captures by copy, since the returned function runs several times after this call has ended,
    // each time building a new call with a fresh record and buffer.
    auto bmic = [](void *handle, uint8_t opcode, uint32_t length, uint32_t parameter = 0, uint16_t index = 0) {
        return [=] {
            BmicCall call(opcode, length);
            call.record.parameter = parameter;
            call.record.index = index;
            call.send(handle);
            return call;
        };
    };
    auto scsi = [](void *handle, std::vector<uint8_t> cdb, uint32_t length,
                   std::optional<std::array<uint8_t, 8>> address = std::nullopt) {
        return [=] {
            ScsiCall call(cdb, length);
            if (address) {
                call.sendTo(handle, *address);
            } else {
                call.send(handle);
            }
            return call;
        };
    };
    // The 0xC5 wrapper with target byte 0 carries the serial-number command from byte 3 on.
    const std::vector<uint8_t> wrapped = {0xC5, 0, 0, 0x08, 0, 0, 0x93, 0x20, 0, 0, 0, 0, 0, 0, 0, 0};
    const Command commands[] = {
        {"identify controller", "ctl0", 0x11, nullptr, bmic(controller, 0x11, 512)},
        {"bus parameters", "ctl0", 0x65, nullptr, bmic(controller, 0x65, 1024)},
        {"identify SEP", "ctl0", 0x15, nullptr, bmic(controller, 0x15, 2048, 0, 0x0100)},
        {"logical-drive configuration", "ctl0", 0x50, nullptr, bmic(controller, 0x50, 512)},
        {"storage-system redundancy", "box0", 0x82, nullptr, bmic(box, 0x82, 512)},
        {"physical-LUN report", "ctl0", 0xC3, scsi(controller, {0xC3, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 256), nullptr},
        {"configuration page", "ctl0/enc0/sep0", 0x1C,
         scsi(controller, {0x1C, 1, 1, 4, 0x0C, 0}, 1036, lunAddress(256)), nullptr},
        {"subcomponent versions", "ctl0/enc0/sep0", 0x3C,
         scsi(controller, {0x3C, 1, 0xD0, 0, 0, 0, 0, 0, 0xA4, 0}, 164, lunAddress(256)), nullptr},
        {"chassis serial number", "box0", 0xC5, scsi(box, wrapped, 32), nullptr},
    };
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        OstrelSim::Match match{.device = c.device, .code = c.code};
        auto outcome = [&c] {
            if (c.bmic) {
                BmicCall call = c.bmic();
                return Outcome{call.record.scsiStatus, call.record.commandStatus, call.data, call.sense};
            }
            ScsiCall call = c.scsi();
            return Outcome{call.record.scsiStatus, call.record.commandStatus, call.data, call.sense};
        };
        const Outcome good = outcome();
        ASSERT_EQ(good.scsiStatus, 0);
        // A reply of zeros could not be told from an untouched buffer, so the checks below need
        // some data here.
        ASSERT_NE(good.data, std::vector<uint8_t>(good.data.size()));
        const std::vector<uint8_t> untouched(good.data.size());

        OstrelSim::injectFault({.match = match, .libraryStatus = OSTREL_STATUS_BUFFER_OVERRUN});
        Outcome refused = outcome();
        EXPECT_EQ(OstrelSim::requestLog().back().result, OSTREL_STATUS_BUFFER_OVERRUN);
        // The record still has the value placed in it before the send.
        EXPECT_EQ(refused.scsiStatus, kSentinelStatus);
        EXPECT_EQ(refused.data, untouched);

        OstrelSim::injectFault({.match = match, .scsiStatus = 2, .sense = {.key = 6, .asc = 0x29}});
        Outcome failed = outcome();
        EXPECT_EQ(failed.scsiStatus, 2);
        EXPECT_EQ(failed.commandStatus, 1);
        EXPECT_EQ(failed.sense[2], 6);
        EXPECT_EQ(failed.sense[12], 0x29);
        EXPECT_EQ(failed.data, untouched);

        OstrelSim::injectFault({.match = match, .commandStatus = 4});
        Outcome overlaid = outcome();
        EXPECT_EQ(overlaid.scsiStatus, 0);
        EXPECT_EQ(overlaid.commandStatus, 4);
        EXPECT_EQ(overlaid.data, good.data);

        Outcome again = outcome(); // every fault was used up
        EXPECT_EQ(again.commandStatus, 0);
        EXPECT_EQ(again.data, good.data);
    }
}

} // namespace
