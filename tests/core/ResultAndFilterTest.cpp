/*
 * Pins down the small value types around operations: when a result counts as a success, what
 * assignment does to its attributes, and how a filter's answer keeps its flag and its reason in
 * step. The last test runs the null filter against a live and a deleted device.
 */
#include "StubDevices.h"

#include "core/FilterReturn.h"
#include "core/NullFilter.h"
#include "core/OperationReturn.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

TEST(OperationReturn, OnlyTheExactSuccessTextIsASuccess)
{
    struct Case {
        const char *name;
        Core::OperationReturn result;
        bool success;
    };
    Core::OperationReturn withoutStatus;
    // A default result carries the success status, so it has to be taken out to get a result
    // without one.
    withoutStatus.RemoveAttribute(ATTR_NAME_STATUS);
    const Case cases[] = {
        {"default", Core::OperationReturn(), true},
        {"given success", Core::OperationReturn(ATTR_VALUE_STATUS_SUCCESS), true},
        {"failure", Core::OperationReturn(ATTR_VALUE_STATUS_FAILURE), false},
        {"trailing blank", Core::OperationReturn("ATTR_VALUE_STATUS_SUCCESS "), false},
        {"other case", Core::OperationReturn("attr_value_status_success"), false},
        {"no status", withoutStatus, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.IsSuccess(), c.success);
    }
}

TEST(OperationReturn, AssignmentReplacesEveryAttribute)
{
    Core::OperationReturn success;
    success.SetAttribute(Core::Attribute("ATTR_NAME_EXTRA", "1"));
    Core::OperationReturn failure(ATTR_VALUE_STATUS_FAILURE);

    // The target holds ATTR_NAME_EXTRA and the source does not, so a merge of the attributes would
    // leave it behind.
    success = failure;
    EXPECT_FALSE(success.IsSuccess());
    EXPECT_FALSE(success.HasAttribute("ATTR_NAME_EXTRA"));
}

TEST(FilterReturn, ReasonFollowsTheFlag)
{
    Core::FilterReturn answer;
    EXPECT_TRUE(answer.IsAvailable());
    EXPECT_FALSE(answer.HasAttribute(ATTR_NAME_UNAVAILABLE_REASON));

    answer.SetUnavailable("ATTR_VALUE_UNAVAILABLE_REASON_X");
    EXPECT_FALSE(answer.IsAvailable());
    EXPECT_TRUE(answer.HasAttributeValue(ATTR_NAME_UNAVAILABLE_REASON, "ATTR_VALUE_UNAVAILABLE_REASON_X"));

    // Withdrawing availability without a reason replaces the earlier X by the unknown reason, so a
    // refusal still names one.
    answer.SetAvailable(false);
    EXPECT_FALSE(answer.IsAvailable());
    EXPECT_TRUE(answer.HasAttributeValue(ATTR_NAME_UNAVAILABLE_REASON, ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN));

    // The reason goes with the flag; an available answer must not carry a stale one.
    answer.SetAvailable(true);
    EXPECT_TRUE(answer.IsAvailable());
    EXPECT_FALSE(answer.HasAttribute(ATTR_NAME_UNAVAILABLE_REASON));

    const Core::FilterReturn refused("ATTR_VALUE_UNAVAILABLE_REASON_Y");
    EXPECT_FALSE(refused.IsAvailable());
    EXPECT_TRUE(refused.HasAttributeValue(ATTR_NAME_UNAVAILABLE_REASON, "ATTR_VALUE_UNAVAILABLE_REASON_Y"));
}

TEST(NullFilter, AnswersAvailableWithoutAttributesEvenForADeletedDevice)
{
    Core::DevicePtr root = Stub::Root::make();
    Core::DevicePtr child = Stub::Leaf::make("gone");
    root->AddChildDevice(child);
    // Reset drops the child and marks it deleted, while the local pointer keeps the object for the
    // filter to look at.
    root->Reset();
    ASSERT_FALSE(child->IsValid());

    Core::FilterPtr filter(new Core::NullFilter());
    for (const Core::DevicePtr &device : {root, child}) {
        const Core::FilterReturn answer = filter->Apply(device);
        EXPECT_TRUE(answer.IsAvailable());
        EXPECT_TRUE(answer.BeginAttributes() == answer.EndAttributes());
    }
}

} // namespace
