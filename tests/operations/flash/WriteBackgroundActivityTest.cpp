/*
 * Checks the operation that pauses or resumes a controller's background activity, from its
 * arguments down to the command that reaches the simulated controller. The fixture resets the
 * simulator, obtains a controller through the library and performs one operation object on it.
 * Results are checked from three sides: the returned attributes, the simulator's request log and
 * the controller state it keeps. Table tests call SetUp() again for each case, which renews the
 * simulator and the controller but keeps the operation. Further tests cover failing commands, the
 * capability with its defaults, and the filter that decides whether the operation is offered.
 */
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/WriteBackgroundActivity.h"

#include "operations/common/Vocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/ArrayController.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char *controllerName = "ctl0";
constexpr uint8_t pauseOpcode = 0x98;
constexpr uint8_t resumeOpcode = 0x99;

// A missing attribute reads as a marker text, so a test can tell it from one that is present but
// empty.
std::string text(const Core::AttributeSource &source, const char *name)
{
    return source.HasAttribute(name) ? source.GetAttribute(name).c_str() : "(absent)";
}

// The simulated default fleet's first array controller, reached through its library handle, and
// the operation as a host performs it on that controller.
class WriteBackgroundActivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OstrelSim::reset();
        void *collection = nullptr;
        ASSERT_EQ(OstrelOpenObject(nullptr, 0x4002, &collection, 0, 0), 0u);
        OstrelDeviceRecord record;
        ASSERT_EQ(OstrelEnumObject(collection, 0x8000, 0, &record.handle, 0, 0), 0u);
        // The collection is needed just to enumerate its first entry; the controller is built from
        // the record's own handle.
        OstrelCloseObject(collection);
        controller_ = Common::shared_ptr<Schema::ArrayController>(new Schema::ArrayController(record, 0, 32, 128, "K"));
        // Cleared last, so that the opening and enumerating above do not show up among the
        // requests a test counts.
        OstrelSim::clearRequestLog();
    }

    // Faults injected with kAlways would otherwise still be active for whatever test runs next.
    void TearDown() override { OstrelSim::reset(); }

    // Performs the operation with the arguments that are given (a null text leaves one out).
    Core::OperationReturn perform(const char *state, const char *hotPlug)
    {
        // An empty text is added like any other, so the operation can tell an empty argument from
        // one that was left out.
        if (state != nullptr)
            operation_->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_BACKGROUND_ACTIVITY_STATE,
                                    Core::AttributeValue(state));
        if (hotPlug != nullptr)
            operation_->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_DISABLE_HOTPLUG_EVENTS,
                                    Core::AttributeValue(hotPlug));
        return controller_->Perform(operation_);
    }

    // The BMIC requests that reached the controller, oldest first.
    static std::vector<OstrelSim::LogEntry> bmicRequests()
    {
        // Keeps the control calls with code 0x8001, the same code the injected faults match on,
        // and drops other library calls from the log.
        std::vector<OstrelSim::LogEntry> requests;
        for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
            if (entry.function == OstrelSim::Function::ControlObject && entry.code == 0x8001)
                requests.push_back(entry);
        return requests;
    }

    // Sets any attribute of the controller, not just its status; the filter test also uses it for
    // the controller state.
    void setStatus(const char *name, const char *value)
    {
        Core::AttributePublisher::Publish(*controller_, Core::Attribute(name, value));
    }

    Common::shared_ptr<Schema::ArrayController> controller_;
    // Made once per test and shared by its cases. SetUp() does not replace it, so arguments left
    // over from one performance would reach the next.
    Common::shared_ptr<Operations::WriteBackgroundActivity> operation_{new Operations::WriteBackgroundActivity()};
};

TEST_F(WriteBackgroundActivityTest, TheStateArgumentChoosesTheCommandAndTheHotPlugArgumentItsParameter)
{
    const char *disable = ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE;
    const char *enable = ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE;
    const char *keepOff = ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE;
    const char *allow = ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE;
    struct Case {
        const char *name;
        const char *state;
        const char *hotPlug;
        const char *status;
        // The argument that the result blames. It is set for a missing or invalid state, while an
        // unknown hot-plug text is not an error and names none.
        const char *argumentName;
        uint8_t opcode; // 0: nothing sent
        // The hot-plug flag as sent: 1 keeps the events off, 0 allows them. Only the exact TRUE
        // text or a left-out argument gives 1; an empty text or another letter case gives 0.
        uint32_t parameter;
        // Each case begins with a running controller, so a resume and a refused argument both end
        // in false; the opcode tells them apart.
        bool pausedAfter;
    };
    const Case cases[] = {
        {"pause, hot-plug events off by default", disable, nullptr, ATTR_VALUE_STATUS_SUCCESS, "(absent)", pauseOpcode,
         1, true},
        {"pause, hot-plug events kept off", disable, keepOff, ATTR_VALUE_STATUS_SUCCESS, "(absent)", pauseOpcode, 1,
         true},
        {"pause, hot-plug events allowed", disable, allow, ATTR_VALUE_STATUS_SUCCESS, "(absent)", pauseOpcode, 0, true},
        {"pause, an empty hot-plug text counts as false", disable, "", ATTR_VALUE_STATUS_SUCCESS, "(absent)",
         pauseOpcode, 0, true},
        {"pause, the TRUE text in other case counts as false", disable, "attr_value_disable_hotplug_events_true",
         ATTR_VALUE_STATUS_SUCCESS, "(absent)", pauseOpcode, 0, true},
        {"resume carries the same parameter as a pause", enable, nullptr, ATTR_VALUE_STATUS_SUCCESS, "(absent)",
         resumeOpcode, 1, false},
        {"resume, hot-plug events allowed", enable, allow, ATTR_VALUE_STATUS_SUCCESS, "(absent)", resumeOpcode, 0,
         false},
        {"missing state, even with the hot-plug argument", nullptr, keepOff, ATTR_VALUE_STATUS_ARGUMENT_MISSING,
         ATTR_NAME_BACKGROUND_ACTIVITY_STATE, 0, 0, false},
        {"a state that names neither", "ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_PAUSE", nullptr,
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BACKGROUND_ACTIVITY_STATE, 0, 0, false},
        {"an empty state", "", keepOff, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BACKGROUND_ACTIVITY_STATE, 0, 0,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case with a missing state follows one that enabled it, so it also depends on the
        // operation having dropped its earlier arguments.
        SetUp();
        const Core::OperationReturn result = perform(c.state, c.hotPlug);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argumentName);
        const auto requests = bmicRequests();
        const auto state = OstrelSim::controllerState(controllerName);
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(state->backgroundActivityPaused, c.pausedAfter);
        // A bad state argument has to be caught before sending: the log stays empty and the
        // controller counts neither a pause nor a resume.
        if (c.opcode == 0) {
            EXPECT_TRUE(requests.empty());
            EXPECT_EQ(state->pauses + state->resumes, 0u);
            continue;
        }
        // Stops here unless there is exactly one request, as the lines below index the first
        // entry.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].opcode, c.opcode);
        EXPECT_EQ(requests[0].parameter, c.parameter);
        EXPECT_EQ(requests[0].tag, 0u);
        // The command has no data buffer; the flag travels in the parameter alone.
        EXPECT_EQ(requests[0].dataLength, 0u);
        EXPECT_EQ(state->hotPlugFlag, c.parameter);
    }
}

TEST_F(WriteBackgroundActivityTest, PauseThenResumeLeavesTheControllerRunningAndTheArgumentsDoNotCarryOver)
{
    perform(ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE, ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE);
    ASSERT_TRUE(OstrelSim::controllerState(controllerName)->backgroundActivityPaused);

    // The prototype forgets the first caller's arguments: the resume takes the default flag.
    perform(ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE, nullptr);
    const auto state = OstrelSim::controllerState(controllerName);
    EXPECT_FALSE(state->backgroundActivityPaused);
    EXPECT_EQ(state->pauses, 1u);
    EXPECT_EQ(state->resumes, 1u);
    // The pause sent 0. Had its argument survived, the resume would have sent 0 again instead of
    // the default 1.
    EXPECT_EQ(state->hotPlugFlag, 1u);
}

TEST_F(WriteBackgroundActivityTest, ACommandTheControllerDoesNotCarryOutFailsWithItsDetails)
{
    struct Case {
        const char *name;
        // A failure below the SCSI level. With 0 the library call itself succeeds and the error
        // comes from scsiStatus instead.
        uint32_t libraryStatus;
        uint8_t scsiStatus;
        const char *scsiStatusText;
        bool libraryError;
    };
    const Case cases[] = {
        {"CHECK CONDITION from the controller", 0, 2, "2", false},
        {"refused by the library", OSTREL_STATUS_NO_DEVICE, 0, "(absent)", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        OstrelSim::Fault fault;
        // Matches the pause command on this one controller, so the calls made by SetUp() and any
        // other command are unaffected.
        fault.match.device = controllerName;
        fault.match.controlCode = 0x8001;
        fault.match.code = pauseOpcode;
        fault.libraryStatus = c.libraryStatus;
        fault.scsiStatus = c.scsiStatus;
        fault.sense = {5, 0x24, 0};
        // Failing every time means that a retry could not turn into a success; it would just add a
        // second entry to the log, which the count below would catch.
        fault.times = OstrelSim::kAlways;
        OstrelSim::injectFault(fault);

        const Core::OperationReturn result = perform(ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE, nullptr);
        // A caller about to flash must not take the controller for paused.
        EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(result, ATTR_NAME_SCSI_STATUS), c.scsiStatusText);
        // The low-level status appears only when the library refused the call. A CHECK CONDITION
        // is reported through the SCSI status instead, so each case fills one of the two.
        EXPECT_EQ(text(result, ATTR_NAME_LOW_LEVEL_STATUS) != "(absent)", c.libraryError);
        EXPECT_EQ(bmicRequests().size(), 1u) << "sent once: neither failure is retried";
        EXPECT_FALSE(OstrelSim::controllerState(controllerName)->backgroundActivityPaused);
    }
}

TEST_F(WriteBackgroundActivityTest, TheCapabilityDescribesBothClosedArgumentsAndCompletesTheHotPlugDefault)
{
    // The tree has two levels: the root's children are the arguments, and their children are the
    // values each argument accepts.
    const Core::CapabilityPtr root = operation_->GetCapability(controller_);
    struct Expected {
        const char *argument;
        std::vector<std::string> instances;
        // One entry per instance, in the same order. The state argument has no default, so a host
        // must choose it; for hot-plug events the TRUE text is marked.
        std::vector<std::string> defaults;
    };
    const Expected expected[] = {
        {ATTR_NAME_BACKGROUND_ACTIVITY_STATE,
         {ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE, ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE},
         {"(absent)", "(absent)"}},
        {ATTR_NAME_DISABLE_HOTPLUG_EVENTS,
         {ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE, ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE},
         {ATTR_VALUE_DEFAULT_VALUE_TRUE, "(absent)"}},
    };
    // Walks along with the expected table, so the order of the arguments is checked too. The check
    // before each dereference catches a missing argument, and the one after the loop a surplus
    // one.
    auto argument = root->BeginChildren();
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.argument);
        ASSERT_NE(argument, root->EndChildren());
        const Core::Capability &argumentClass = **argument;
        EXPECT_EQ(text(argumentClass, ATTR_NAME_ATTRIBUTE_NAME), e.argument);
        EXPECT_EQ(text(argumentClass, ATTR_NAME_INSTANCE_TYPE), ATTR_VALUE_INSTANCE_TYPE_STRING);
        EXPECT_EQ(text(argumentClass, ATTR_NAME_CARDINALITY), ATTR_VALUE_CARDINALITY_SINGLE);
        EXPECT_EQ(text(argumentClass, ATTR_NAME_ACTION), ATTR_VALUE_ACTION_ABSOLUTE);
        EXPECT_EQ(text(argumentClass, ATTR_NAME_INSTANCE_RANGE), ATTR_VALUE_INSTANCE_RANGE_CLOSED);
        std::vector<std::string> instances;
        std::vector<std::string> defaults;
        for (auto it = (*argument)->BeginChildren(); it != (*argument)->EndChildren(); ++it) {
            instances.push_back(text(**it, e.argument));
            defaults.push_back(text(**it, ATTR_NAME_DEFAULT_VALUE));
            EXPECT_EQ(text(**it, ATTR_NAME_CURRENT_VALUE), "(absent)");
        }
        EXPECT_EQ(instances, e.instances);
        EXPECT_EQ(defaults, e.defaults);
        ++argument;
    }
    EXPECT_EQ(argument, root->EndChildren());

    // What a host does before performing: the missing hot-plug choice is filled from the default.
    operation_->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_BACKGROUND_ACTIVITY_STATE,
                            Core::AttributeValue(ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE));
    // Filling in TRUE agrees with what the operation does when the argument is left out: both lead
    // to parameter 1.
    EXPECT_EQ(operation_->CompleteArguments(controller_), 0);
    EXPECT_EQ(std::string(operation_->GetArgument(ATTR_NAME_DISABLE_HOTPLUG_EVENTS).c_str()),
              ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE);
    // Completing does not perform the operation, so the earlier arguments are still there and have
    // to be cleared by hand.
    operation_->ClearArguments();
    operation_->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_BACKGROUND_ACTIVITY_STATE,
                            Core::AttributeValue("ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_PAUSE"));
    EXPECT_EQ(operation_->CompleteArguments(controller_), 2) << "a value outside the closed list";
}

TEST_F(WriteBackgroundActivityTest, OfferedOnlyWhileEveryControllerOfTheGroupIsInOrder)
{
    struct Case {
        const char *name;
        const char *status; // null: never read
        // Null leaves the attribute unpublished. A controller marked as not present does not block
        // the operation, even though its status is not OK.
        const char *controllerState;
        const char *reason;
    };
    const Case cases[] = {
        {"status OK", ATTR_VALUE_STATUS_OK, nullptr, "(absent)"},
        {"status not OK", ATTR_VALUE_STATUS_NOT_OK, nullptr, ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK},
        {"status never read", nullptr, nullptr, ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK},
        {"not OK because not present", ATTR_VALUE_STATUS_NOT_OK, ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT,
         "(absent)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh controller carries no published status, which is what the case of a status never
        // read depends on.
        SetUp();
        if (c.status != nullptr)
            setStatus(ATTR_NAME_STATUS, c.status);
        if (c.controllerState != nullptr)
            setStatus(ATTR_NAME_CONTROLLER_STATE, c.controllerState);
        const Core::FilterReturn answer = operation_->GetFilter()->Apply(controller_);
        // Availability and reason have to agree: an offered operation gives no reason, and a
        // withheld one gives the expected reason.
        EXPECT_EQ(answer.IsAvailable(), std::string(c.reason) == "(absent)");
        EXPECT_EQ(text(answer, ATTR_NAME_UNAVAILABLE_REASON), c.reason);
        EXPECT_TRUE(bmicRequests().empty()) << "deciding availability sends nothing";
    }
}

} // namespace
