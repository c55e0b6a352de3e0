/*
 * Checks how errors join their parts into one text, how codes get names, how system messages are
 * trimmed, and that the raise functions both log and throw. Tests replace the system message of
 * some errno codes to fix the expected text, and each sets those it relies on itself. The raise
 * functions share one helper that catches the expected type and searches the captured log.
 */
#include "foundation/LogCapture.h"
#include "foundation/error/Assertion.h"
#include "foundation/error/DataError.h"
#include "foundation/error/ErrorNames.h"
#include "foundation/error/Resource.h"
#include "foundation/error/SystemErrorText.h"
#include "platform/kernel/SystemMessage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

// In decimal this is 2147418112, the number the fallback text "Error 2147418112" has to show.
constexpr std::uint32_t unknownCode = 0x7FFF0000;

TEST(Error, FullTextsJoinTheirParts)
{
    kernel::setSystemMessage(EACCES, "Access is denied. \r\n");
    kernel::setSystemMessage(EIO, "...\r\n");
    struct Case {
        const char *name;
        // Each row makes its error only when the loop reaches it, and a pointer to the base lets
        // rows of different types share one table.
        std::function<std::unique_ptr<error::Error>()> make;
        const char *text;
    };
    // Empty parts vanish together with their separators, so a resource with nothing but a message
    // reads "alone", and a kind without a name shows its number. A nonzero system code is
    // different: its part stays even when trimming leaves no text, hence the bare ": :" in the row
    // for EIO. The plain row shows that a constructor takes its text as it stands, percent sign
    // included.
    const Case cases[] = {
        {"plain", [] { return std::make_unique<error::Error>("50% done"); }, "50% done"},
        {"assertion, folders of both kinds dropped",
         [] { return std::make_unique<error::Assertion>("C:\\src\\sys/nested\\MutexWin.cpp", 42, "a == b"); },
         "Assertion Failure: MutexWin.cpp(42): a == b"},
        {"assertion without folders", [] { return std::make_unique<error::Assertion>("MutexWin", 161, "x"); },
         "Assertion Failure: MutexWin(161): x"},
        {"data error", [] { return std::make_unique<error::DataTemplate<7>>("util::u8tou16: encoding error"); },
         "7: util::u8tou16: encoding error"},
        {"resource of kind None with nothing but a message",
         [] { return std::make_unique<error::Resource>(error::ResourceKind::None, "", "", 0, "alone"); }, "alone"},
        {"resource of an unnamed kind",
         [] { return std::make_unique<error::Resource>(static_cast<error::ResourceKind>(9), "op", "", 0, "m"); },
         "9: op: m"},
        {"mutex error with every part",
         [] {
             // With every part present the order is kind, operation, object, system text, message.
             return std::make_unique<error::ResourceTemplate<7>>("CreateMutex", "pool", EACCES, "Cannot create mutex");
         },
         "Mutex: CreateMutex: pool: Access is denied: Cannot create mutex"},
        {"system text of nothing but full stops",
         [] { return std::make_unique<error::ResourceTemplate<12>>("wait", "", EIO, "Thread::wait error"); },
         "Thread: wait: : Thread::wait error"},
        {"unknown system code",
         [] { return std::make_unique<error::ResourceTemplate<12>>("wait", "", unknownCode, "Thread::wait error"); },
         "Thread: wait: Error 2147418112: Thread::wait error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = c.make();
        EXPECT_STREQ(made->what(), c.text);
        // Built once: the second call gives the very same text.
        EXPECT_EQ(made->fullText().c_str(), made->what());
    }
}

TEST(Error, KeepsItsPartsThroughACopy)
{
    const error::ResourceTemplate<7> original("ReleaseMutex", "tree", EPERM, "Cannot unlock");
    // Copied before the test asks the original for its text, so the copy has to give the full text
    // from what it carried over.
    const error::ResourceTemplate<7> copy = original;
    EXPECT_EQ(copy.kind(), error::ResourceKind::Mutex);
    EXPECT_EQ(copy.operation(), "ReleaseMutex");
    EXPECT_EQ(copy.object(), "tree");
    EXPECT_EQ(copy.systemError(), static_cast<std::uint32_t>(EPERM));
    EXPECT_EQ(copy.message(), "Cannot unlock");
    EXPECT_STREQ(copy.what(), "Mutex: ReleaseMutex: tree: Operation not permitted: Cannot unlock");
    EXPECT_EQ(error::DataTemplate<3>("x").code(), error::DataError::Exception);
}

TEST(ErrorNames, NameKnownCodesAndNumberTheOthers)
{
    struct Case {
        std::int32_t code;
        const char *kind;
        const char *data;
    };
    // The two tables number separately: 7 is Mutex in one and Sequence in the other, and 9 has a
    // name only among the data errors. A code without a name, negative ones included, comes back
    // as its decimal digits.
    const Case cases[] = {
        {0, "NotKnown", "NotKnown"},
        {2, "None", "Math"},
        {7, "Mutex", "Sequence"},
        {8, "Process", "NotFound"},
        {9, "9", "NotImplemented"},
        {10, "Socket", "10"},
        {12, "Thread", "12"},
        {13, "Time", "13"},
        {14, "14", "14"},
        {-1, "-1", "-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(error::resourceKindName(c.code), c.kind);
        EXPECT_EQ(error::dataErrorName(c.code), c.data);
    }
}

TEST(SystemErrorText, DropsTrailingBlanksFullStopsAndLineEnds)
{
    kernel::setSystemMessage(EACCES, "Access is denied.\r\n");
    kernel::setSystemMessage(EIO, " \r\n");
    // Trimming works from the end through any mix of blanks, full stops and line ends, so the stop
    // inside "v1.2" stays.
    kernel::setSystemMessage(EBUSY, "v1.2 busy. . \n");
    EXPECT_EQ(error::systemErrorText(EACCES), "Access is denied");
    EXPECT_EQ(error::systemErrorText(EIO), "");
    EXPECT_EQ(error::systemErrorText(EBUSY), "v1.2 busy");
    // This test sets no message for ENOENT, so the platform's own text is expected.
    EXPECT_EQ(error::systemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(error::systemErrorText(unknownCode), "Error 2147418112");
}

// Runs the call with the log captured and expects an exception that can be caught as the given
// type, with exactly the given text. The same text must stand in the log, followed by a line end.
template <class Expected>
void expectRaised(const std::function<void()> &raise, const std::string &text)
{
    // Has to exist before the call, since the line is logged before the exception arrives here.
    LogCapture log;
    try {
        raise();
        ADD_FAILURE() << "nothing raised";
    } catch (const Expected &raised) {
        EXPECT_EQ(raised.what(), text);
    }
    EXPECT_NE(log.text().find(text + "\n"), std::string::npos) << log.text();
}

TEST(Raise, LogsTheTextThenThrowsTheKindAsked)
{
    // The first argument is a printf format, so %% comes out as a single percent sign.
    expectRaised<error::Error>([] { error::raise("%d%% of %s", 50, "it"); }, "50% of it");
    expectRaised<error::Assertion>([] { error::raiseAssertion("/src/f.cpp", 7, "p != 0"); },
                                   "Assertion Failure: f.cpp(7): p != 0");
    // System code 0 adds no part, so the message follows the object directly.
    expectRaised<error::Resource>(
        [] { error::raiseResource(error::ResourceKind::File, "open", "kivalog.txt", 0, "code %u", 5u); },
        "File: open: kivalog.txt: code 5");
    expectRaised<error::ResourceTemplate<7>>([] { error::raiseMutexError("lock", "", 0, "Cannot lock mutex"); },
                                             "Mutex: lock: Cannot lock mutex");
    expectRaised<error::ResourceTemplate<12>>([] { error::raiseThreadError("start", "", 0, "%s", "no"); },
                                              "Thread: start: no");
    // The percent sign arrives through an argument and must not be formatted a second time.
    expectRaised<error::DataTemplate<3>>([] { error::raiseException("%s", "100% failed"); }, "3: 100% failed");
    expectRaised<error::DataTemplate<7>>([] { error::raiseSequence("bad %c", 'x'); }, "7: bad x");
}

} // namespace
