/*
 * Runs the logged-in-devices command against a simulated controller and checks its two transfers:
 * an 8-byte one that fetches the count, then one sized for that many entries. The tests compare
 * the lengths sent, the result and the place of each entry, and they cover a count too large to
 * accept and a second reply that contradicts the first.
 */
#include "SimulatedController.h"

#include "commands/GetLoggedInDevices.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t opcode = 0xD8;

class GetLoggedInDevicesTest : public SimulatedControllerTest {
protected:
    // The first transfer's reply: the count, big-endian.
    static std::vector<uint8_t> countReply(uint32_t count)
    {
        return {static_cast<uint8_t>(count >> 24),
                static_cast<uint8_t>(count >> 16),
                static_cast<uint8_t>(count >> 8),
                static_cast<uint8_t>(count),
                0,
                0,
                0,
                0};
    }
};

TEST_F(GetLoggedInDevicesTest, TheCountOfTheFirstReplySizesTheSecond)
{
    // At 16 bytes an entry this count needs 0x100000000 bytes, which wraps to 0 in 32 bits. An
    // unchecked size would come out as just the 8-byte header.
    constexpr uint32_t tooMany = 0x10000000;
    struct Case {
        const char *name;
        uint32_t count;
        bool firstFails;
        // The second length is 8 + 16 * count, so three entries take 56 bytes. With no entries the
        // second transfer is still sent, with the header alone.
        std::vector<uint32_t> sends;
        bool result;
        uint32_t entries;
        uint32_t lowLevelStatus;
    };
    const Case cases[] = {
        {"no entries", 0, false, {8, 8}, true, 0, 0},
        {"three entries", 3, false, {8, 56}, true, 3, 0},
        {"first transfer fails", 3, true, {8}, false, 0, 0},
        {"count beyond what is accepted: no second transfer",
         tooMany,
         false,
         {8},
         false,
         0,
         OSTREL_STATUS_BUFFER_OVERRUN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        if (c.firstFails) {
            failOnce(opcode);
        }
        script(opcode, countReply(c.count), 1);
        // The second reply holds three entries whatever the case's count, each filled with its own
        // value from 0x10 up, so a mixed-up entry is noticed.
        std::vector<uint8_t> full = countReply(c.count);
        for (uint32_t i = 0; i < 3; ++i) {
            const std::vector<uint8_t> entry(16, static_cast<uint8_t>(0x10 + i));
            full.insert(full.end(), entry.begin(), entry.end());
        }
        script(opcode, full, 1);
        ConcreteBMICDevice controller = facet();

        const uint8_t selector = 1;
        GetLoggedInDevices command(selector);
        EXPECT_EQ(command.execute(controller), c.result);
        EXPECT_EQ(sentLengths(), c.sends);
        EXPECT_EQ(command.getLowLevelStatus(), c.lowLevelStatus);
        if (c.result) {
            // Has to hold before the loop below dereferences entries, since an index past the last
            // one yields a null pointer.
            ASSERT_EQ(command.entryCount(), c.entries);
        }
        for (uint32_t i = 0; i < c.entries; ++i) {
            EXPECT_EQ(command.entry(i)[0], 0x10 + i);
            EXPECT_EQ(command.entry(i) - command.payload().get(), 8 + 16 * i);
        }
        for (const OstrelSim::LogEntry &request : bmicRequests()) {
            EXPECT_EQ(request.parameter, 0x01000000u) << "the selector in the top byte";
            EXPECT_EQ(request.tag, 0u);
        }
    }
}

TEST_F(GetLoggedInDevicesTest, EntriesAreReadOnlyWhereTheReplyHasThem)
{
    script(opcode, countReply(1), 1);
    script(opcode, countReply(1000), 1); // the second reply claims more than was asked for
    ConcreteBMICDevice controller = facet();

    GetLoggedInDevices command(0);
    ASSERT_TRUE(command.execute(controller));
    // The first count of 1 fixes the buffer at 8 + 16 bytes, and that bounds the entries whatever
    // the second reply claims. That reply has only a header, so entry 0 keeps its zeros.
    EXPECT_EQ(command.payload().length(), 24u);
    EXPECT_EQ(command.entryCount(), 1u);
    EXPECT_EQ(command.entry(0)[15], 0) << "a new buffer starts zeroed";
    EXPECT_EQ(command.entry(1), nullptr);
}

} // namespace
