/*
 * Checks two logs through in-memory buffers: one writes each line to every added stream, the other
 * picks its sinks by a level mask. A recording clock fixes the time and UTC the zone, so stamped
 * output can be compared as whole text. Streams, sinks and the on/off switches belong to the logs
 * and not to a fixture object, so a test that disables a log enables it again.
 */
#include "foundation/DebugLog.h"
#include "foundation/Logger.h"
#include "foundation/OutputStreamToBuffer.h"
#include "foundation/RecordingClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono;
using Buffer = Common::shared_ptr<Common::OutputStreamToBuffer>;

// 2024-03-01 09:05:07 UTC, a Friday.
const Common::Clock::WallTime morning = sys_days{year{2024} / 3 / 1} + 9h + 5min + 7s;

// The fixture has the same name as the log it tests, so the test bodies must write
// Common::DebugLog to reach the log.
class DebugLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ, which localtime_r need not do by itself.
        tzset();
    }
    static std::string text(const Buffer &buffer)
    {
        // Copying by length keeps a stray zero byte visible in the comparison instead of ending
        // the text there.
        const Common::string &all = buffer->text();
        return std::string(all.c_str(), static_cast<std::size_t>(all.size()));
    }
    Buffer added()
    {
        // The test keeps a shared handle, so the text can still be read after the log has cleared
        // its streams.
        Buffer buffer(new Common::OutputStreamToBuffer);
        Common::DebugLog::addStream(buffer);
        return buffer;
    }
    Common::RecordingClock clock{morning};
};

TEST_F(DebugLog, StampsEachLineOnEveryStream)
{
    // Lines are not held back for streams added later, so neither buffer shows this one.
    Common::DebugLog::write("before any stream");
    const Buffer first = added();
    const Buffer second = added();
    Common::DebugLog::write("Performing Operation:  OPERATION_DISCOVER_SEPS");
    // 61 s take the stamp from 09:05:07 to 09:06:08.
    clock.advance(61s);
    Common::DebugLog::write(Common::string("BMIC COMMAND RETRY"));
    const std::string expected = "[Fri Mar  1 09:05:07 2024] Performing Operation:  OPERATION_DISCOVER_SEPS\r\n"
                                 "[Fri Mar  1 09:06:08 2024] BMIC COMMAND RETRY\r\n";
    EXPECT_EQ(text(first), expected);
    EXPECT_EQ(text(second), expected);
}

TEST_F(DebugLog, WritesNothingWhileDisabledOrAfterItsStreamsAreCleared)
{
    const Buffer buffer = added();
    Common::DebugLog::disable();
    Common::DebugLog::write("hidden");
    // What was written while disabled is dropped, not delayed: only "shown" appears.
    Common::DebugLog::enable();
    Common::DebugLog::write("shown");
    Common::DebugLog::clearStreams();
    Common::DebugLog::write("gone");
    EXPECT_EQ(text(buffer), "[Fri Mar  1 09:05:07 2024] shown\r\n");
}

TEST_F(DebugLog, PrintfFormatsAndCutsAt2047Characters)
{
    const Buffer buffer = added();
    Common::DebugLog::printf("Queue Full %d Retrying Command\n", 3);
    // Of 3000 characters 2047 remain, and the line end still follows the cut. A format that ends
    // in its own \n gets the log's \r\n as well.
    const std::string longText(3000, 'x');
    Common::DebugLog::printf("%s", longText.c_str());
    EXPECT_EQ(text(buffer), "[Fri Mar  1 09:05:07 2024] Queue Full 3 Retrying Command\n\r\n"
                            "[Fri Mar  1 09:05:07 2024] " +
                                std::string(2047, 'x') + "\r\n");
}

TEST_F(DebugLog, HexDumpShowsRowsOfSixteenBytes)
{
    const Buffer buffer = added();
    // Seventeen bytes spill one into a second row, at hex offset 010. The values run from 0x3F to
    // 0x4F, with a zero put at index 1 to show that an unprintable byte becomes a full stop.
    unsigned char data[17];
    for (int i = 0; i < 17; ++i)
        data[i] = static_cast<unsigned char>(0x3F + i);
    data[1] = 0x00;
    Common::DebugLog::hexDump(data, 17);
    const std::string stamp = "[Fri Mar  1 09:05:07 2024] ";
    EXPECT_EQ(text(buffer), stamp + "      00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 0123456789ABCDEF\n\r\n" +
                                stamp + "      " + std::string(64, '-') + "\n\r\n" + stamp +
                                " 000  3F 00 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E ?.ABCDEFGHIJKLMN\r\n" + stamp +
                                " 010  4F                                              O\r\n");
}

TEST_F(DebugLog, KeepsLinesOfConcurrentThreadsWhole)
{
    const Buffer buffer = added();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                Common::DebugLog::printf("thread %d line %d", t, i);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    std::istringstream lines(text(buffer));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        int thread = -1, number = -1, end = 0;
        // getline has taken the \n and left the \r. %n stores the number of characters read only
        // if all before it matched, so end stays 0 for a torn line, and a count below the size
        // means extra text.
        std::sscanf(line.c_str(), "[Fri Mar  1 09:05:07 2024] thread %d line %d\r%n", &thread, &number, &end);
        ASSERT_EQ(end, static_cast<int>(line.size())) << line;
    }
    // Six threads with 100 lines each; none may be lost.
    EXPECT_EQ(count, 600);
}

TEST_F(DebugLog, TheLevelLoggerWritesToSinksWhoseMaskSharesABit)
{
    const Buffer low(new Common::OutputStreamToBuffer), flash(new Common::OutputStreamToBuffer);
    Common::Logger::addSink(0x01, low);
    Common::Logger::addSink(0x02, flash);
    struct Case {
        unsigned char level;
        const char *message;
    };
    // 0x03 shares a bit with both masks, 0x01 and 0x02, while 0x04 shares none with either.
    const Case cases[] = {{0x03, "both"}, {0x01, "low only"}, {0x02, "flash only"}, {0x04, "none"}};
    for (const Case &c : cases)
        Common::Logger::log(c.level, c.message);
    Common::Logger::disable();
    // 0xFF meets every mask, so only the switch can hold this line back.
    Common::Logger::log(0xFF, "disabled");
    Common::Logger::enable();
    Common::Logger::clearSinks();
    Common::Logger::log(0xFF, "no sinks");
    const std::string stamp = "[Fri Mar  1 09:05:07 2024] ";
    EXPECT_EQ(text(low), stamp + "both\r\n" + stamp + "low only\r\n");
    EXPECT_EQ(text(flash), stamp + "both\r\n" + stamp + "flash only\r\n");
}

} // namespace
