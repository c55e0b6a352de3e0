/*
 * Checks that console text reaches standard output unchanged, and that each message pump call is
 * counted and runs the installed hook.
 */
#include "platform/console/Console.h"
#include "platform/console/ConsoleControl.h"
#include "platform/console/MessagePump.h"

#include <gtest/gtest.h>

namespace {

TEST(Console, WritesTheWholeTextToStandardOutput)
{
    testing::internal::CaptureStdout();
    console::writeCharacters("OPTIONS:\n\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "OPTIONS:\n\n");
}

TEST(MessagePump, AnswersTrueAndCountsItsCalls)
{
    console::control::resetMessagePumpCalls();
    int hooked = 0;
    console::control::onMessagePump([&] { ++hooked; });
    EXPECT_TRUE(console::pumpWindowMessages());
    EXPECT_TRUE(console::pumpWindowMessages());
    EXPECT_EQ(console::control::messagePumpCalls(), 2u);
    EXPECT_EQ(hooked, 2);
    // The hook refers to the local counter, so it is removed before that counter goes out of
    // scope.
    console::control::onMessagePump(nullptr);
}

} // namespace
