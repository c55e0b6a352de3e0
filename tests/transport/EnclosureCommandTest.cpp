/*
 * Each test scripts the replies of a simulated device, runs one transport command against
 * controller() or sep(), and checks both what the command decoded and which requests it sent.
 * Replies go in before execute, because the command sends its requests and digests the answers
 * inside that call. Tests that look at the CDBs or the data sent put a RecordingDevice in between
 * or read the request log. The simulator's scripts, faults and log outlive a single command, so
 * tests that loop over cases clear what the previous case left behind.
 */
#include "CommandScene.h"

#include "transport/ReadAutoRevNumber.h"
#include "transport/ReadEnclosureConfigurationDiagnosticPage.h"
#include "transport/ReadEnclosureSubcomponentVersions.h"
#include "transport/ReadEnclosureSubcomponentVersions2.h"
#include "transport/ReadSOB.h"
#include "transport/ReportPhysicalLuns.h"
#include "transport/ReportPhysicalLunsType2.h"
#include "transport/WriteChassisSerialNumber.h"
#include "transport/WriteSwitchConfiguration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace TransportTest {
namespace {

using namespace std::chrono_literals;

constexpr uint8_t kReportPhysicalLuns = 0xC3;
constexpr uint8_t kReadBuffer = 0x3C;
constexpr uint8_t kReceiveDiagnostic = 0x1C;
constexpr uint8_t kTestUnitReady = 0x00;

// The vector must already reach at + 4, since nothing is grown or checked here. The shifts run 24,
// 16, 8, 0, so 24 is stored as 00 00 00 18.
void putBE32(std::vector<uint8_t> &bytes, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

// A REPORT PHYSICAL LUNS reply: list length, then addresses whose last byte counts from 1.
std::vector<uint8_t> lunReply(uint32_t listLength, std::size_t addresses)
{
    // The size follows the number of addresses and not listLength, so a test can announce a length
    // that disagrees with what is really sent.
    std::vector<uint8_t> reply(8 + 8 * addresses, 0);
    putBE32(reply, 0, listLength);
    for (std::size_t i = 0; i < addresses; ++i)
        reply[8 + 8 * i + 7] = uint8_t(i + 1);
    return reply;
}

// The list length comes from the device, so the command has to bound it by whole addresses and by
// the bytes that arrived.
TEST_F(CommandScene, ReportPhysicalLunsTakesTheListWithinItsBuffer)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> reply;
        std::size_t expected;
    };
    // The expected count is the smaller of the whole addresses announced and those sent: 20 bytes
    // hold 20 / 8 = 2 addresses although three follow, while 80 bytes announce ten and only three
    // arrive.
    const Case cases[] = {
        {"three addresses", lunReply(24, 3), 3},
        {"an empty list", lunReply(0, 0), 0},
        {"a length that is not whole addresses", lunReply(20, 3), 2},
        {"a length beyond the buffer", lunReply(0xFFFFFFF8, 1000), 1000},
        {"a length beyond what was sent", lunReply(0xFFFFFFF8, 3), 3},
        {"a length of more than was sent", lunReply(80, 3), 3},
        {"no reply at all", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reply of the previous case must not answer this one.
        OstrelSim::clearScripts();
        reply(kReportPhysicalLuns, c.reply);
        ReportPhysicalLuns report;

        ASSERT_TRUE(report.execute(controller()));

        // The count doubles as the expected last byte. An address made up from the zeroed rest of
        // a buffer would end in 0 and fail here, not just raise the total.
        std::size_t count = 0;
        for (const ReportPhysicalLuns::LunAddress &address : report)
            EXPECT_EQ(address[7], uint8_t(++count));
        EXPECT_EQ(count, c.expected);
    }
}

// The command first asks for the 8-byte header alone, takes the list length from it, and then asks
// for header and list together.
TEST_F(CommandScene, ReportPhysicalLunsType2AsksTheLengthThenTheList)
{
    // The 8-byte header is followed by two entries of 24 bytes, at offsets 8 and 32. The length
    // written into the header is 48 because it leaves the header itself out.
    std::vector<uint8_t> list(8 + 2 * 24, 0);
    putBE32(list, 0, 48);
    // Byte 4 names the report type; a reply with another value here is refused.
    list[4] = 2;
    list[8 + 7] = 0x41;
    list[8 + 16] = 0x0D; // an enclosure services device
    list[32 + 16] = 0x00;
    // Both replies are good for one request only, so the first request gets the bare header and
    // the second the full list. Their order here is the order in which they are used.
    reply(kReportPhysicalLuns, std::vector<uint8_t>(list.begin(), list.begin() + 8), 1);
    reply(kReportPhysicalLuns, list, 1);
    RecordingDevice device(controller());
    ReportPhysicalLunsType2 report;

    ASSERT_TRUE(report.execute(device));

    ASSERT_EQ(device.sent.size(), 2u);
    EXPECT_EQ(device.sent[0].cdb, (std::vector<uint8_t>{0xC3, 2, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0}));
    // The second request asks for 8 + 48 = 56 bytes, the told length plus the header.
    EXPECT_EQ(device.sent[1].cdb, (std::vector<uint8_t>{0xC3, 2, 0, 0, 0, 0, 0, 0, 0, 56, 0, 0}));
    std::vector<LunEntry> entries(report.begin(), report.end());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].address()[7], 0x41);
    EXPECT_EQ(entries[0].deviceType(), 0x0D);
}

// The number of sends shows where the command gave up: 1 means the header was enough to refuse, 2
// means the list was asked for and failed.
TEST_F(CommandScene, ReportPhysicalLunsType2RefusesWhatItCannotTake)
{
    struct Case {
        const char *name;
        uint8_t reportType;
        uint32_t listLength;
        bool secondFails;
        std::size_t sends;
    };
    // The middle case exceeds the largest list by exactly one 24-byte entry, so it tests the bound
    // closely and still announces whole entries.
    const Case cases[] = {
        {"a device without the type-2 report", 1, 24, false, 1},
        {"a list longer than any controller holds", 2, ReportPhysicalLunsType2::kLargestList + 24, false, 1},
        {"the list itself fails", 2, 24, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearScripts();
        // The last case injects a fault; clearing here keeps the cases independent of their order
        // in the table.
        OstrelSim::clearFaults();
        OstrelSim::clearRequestLog();
        std::vector<uint8_t> header(8, 0);
        putBE32(header, 0, c.listLength);
        header[4] = c.reportType;
        reply(kReportPhysicalLuns, header, 1);
        if (c.secondFails) {
            // The header request has to pass before the failure takes hold, otherwise the command
            // would stop after one send and the list request would stay untested.
            letThrough(kReportPhysicalLuns, 1);
            failStatus(kReportPhysicalLuns, 2, {5, 0x24, 0, 0});
        }
        ReportPhysicalLunsType2 report;

        EXPECT_FALSE(report.execute(controller()));

        EXPECT_EQ(controlRequests().size(), c.sends);
        // After a failure the report iterates as empty, so a caller that ignores the result sees
        // no entries.
        EXPECT_EQ(report.begin(), report.end());
    }
}

// A buffer reply with the told length in bytes 8 to 11.
std::vector<uint8_t> sobReply(uint32_t told, bool words = false)
{
    std::vector<uint8_t> reply(16, 0);
    // A marked reply has A5 A5 5A 5A in bytes 4 to 7 and carries its length big-endian. Without
    // the mark the length is copied in the byte order of the host, and the remaining bytes stay
    // zero.
    if (words) {
        reply = {0, 0, 0, 1, 0xA5, 0xA5, 0x5A, 0x5A, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44};
        putBE32(reply, 8, told);
        return reply;
    }
    std::memcpy(reply.data() + 8, &told, sizeof told);
    return reply;
}

// Joins the three length bytes of the CDB, highest first: 300 is sent as 00 01 2C. The CDB must
// have at least nine bytes.
uint32_t readLength(const std::vector<uint8_t> &cdb)
{
    return uint32_t(cdb[6] << 16 | cdb[7] << 8 | cdb[8]);
}

// The reply can be asked for any number of times here and tells 300 each time. The first request
// uses a starting size of 1024, the following ones the told length.
TEST_F(CommandScene, ReadSOBRereadsUntilTheToldLengthStaysTheSame)
{
    reply(kReadBuffer, sobReply(300));
    ReadSOB read;

    ASSERT_TRUE(read.execute(controller()));

    std::vector<uint32_t> lengths;
    for (const std::vector<uint8_t> &cdb : sentCdbs())
        lengths.push_back(readLength(cdb));
    EXPECT_EQ(lengths, (std::vector<uint32_t>{1024, 300, 300}));
    ASSERT_NE(read.getBuffer(), nullptr);
    EXPECT_EQ(read.getLength(), 300u);
}

// The bytes 11 22 33 44 must read as the number 0x11223344 on the host, which on a little-endian
// machine means they were swapped. The told length of 16 covers the whole reply, so the word at
// offset 12 lies inside it.
TEST_F(CommandScene, ReadSOBTurnsMarkedRepliesIntoHostWords)
{
    reply(kReadBuffer, sobReply(16, true));
    ReadSOB read;

    ASSERT_TRUE(read.execute(controller()));

    uint32_t word = 0;
    std::memcpy(&word, read.getBuffer() + 12, sizeof word);
    EXPECT_EQ(word, 0x11223344u);
}

// Every refusal must end in bounded time and leave no buffer to the caller.
TEST_F(CommandScene, ReadSOBRefusesLengthsItCannotRead)
{
    struct Case {
        const char *name;
        std::vector<std::vector<uint8_t>> replies;
        std::size_t sends;
    };
    // A length of 8 ends before the length field at bytes 8 to 11 does. 0x1000000 needs 25 bits
    // and the CDB has 24. Replies that alternate between 300 and 400 never agree with the one
    // before, and the command gives up after 17 requests.
    const Case cases[] = {
        {"too short to tell a length", {sobReply(8)}, 1},
        {"longer than the CDB carries", {sobReply(0x1000000)}, 1},
        {"a length that never settles", {sobReply(300), sobReply(400)}, 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearScripts();
        OstrelSim::clearRequestLog();
        // Twenty single-use replies are more than the 17 requests of the longest case, so the
        // script cannot run dry first. The modulo alternates between two replies and repeats a
        // lone one.
        for (int i = 0; i < 20; ++i)
            reply(kReadBuffer, c.replies[i % c.replies.size()], 1);
        ReadSOB read;

        EXPECT_FALSE(read.execute(controller()));

        EXPECT_EQ(controlRequests().size(), c.sends);
        EXPECT_EQ(read.getBuffer(), nullptr);
    }
}

// A subcomponent descriptor: tag 0x10, the kind, the version bytes.
void putDescriptor(std::vector<uint8_t> &reply, int index, uint8_t kind, const char *version)
{
    // Descriptors of 8 bytes follow a 4-byte header, so index 6 starts at 4 + 48 = 52. The version
    // takes exactly four characters and is stored without a terminator.
    uint8_t *descriptor = reply.data() + 4 + 8 * index;
    descriptor[0] = 0x10;
    descriptor[2] = kind;
    std::memcpy(descriptor + 4, version, 4);
}

// Versions are counted separately for each kind, in page order. A kind whose text is not a
// version, or that the walk never reaches, gives an empty string.
TEST_F(CommandScene, SubcomponentVersionsAreNumberedPerKind)
{
    // The header and 20 descriptors make 4 + 20 * 8 = 164 bytes. Index 5 is left zero on purpose:
    // without the tag 0x10 it ends the walk, so the valid-looking kind 2 at index 6 is not read.
    std::vector<uint8_t> page(164, 0);
    putDescriptor(page, 0, 1, "1.10");
    putDescriptor(page, 1, 1, "1.12");
    putDescriptor(page, 2, 3, "ab-?"); // neither digits nor points
    putDescriptor(page, 3, 7, "9.99"); // no such kind
    putDescriptor(page, 4, 0, "2.00");
    putDescriptor(page, 6, 2, "3.00"); // behind a descriptor without its tag
    reply(kReadBuffer, page);
    unsigned char buffer[ReadEnclosureSubcomponentVersions::kReplyLength];
    ReadEnclosureSubcomponentVersions versions(buffer);

    ASSERT_TRUE(versions.execute(sep()));
    // Formatting works on the page that execute fetched, so it has to come second.
    ASSERT_TRUE(versions.formatVersions());

    EXPECT_EQ(std::string(versions.getVersion(1).c_str()), "(1) 1.10, (2) 1.12");
    // Kind 0 stands behind both kind 1 descriptors in the page and still starts at (1).
    EXPECT_EQ(std::string(versions.getVersion(0).c_str()), "(1) 2.00");
    EXPECT_TRUE(versions.getVersion(2).empty());
    EXPECT_TRUE(versions.getVersion(3).empty());
}

// Page 1 with the element counts of the type headers, and page 7 laid out to match.
struct EnclosurePages {
    // Both arrays are as large as the buffers the fixture reads into. Everything not set stays
    // zero, which makes an untouched type one without elements.
    std::vector<uint8_t> configuration = std::vector<uint8_t>(1032, 0);
    std::vector<uint8_t> descriptors = std::vector<uint8_t>(1032, 0);
    std::size_t next = 8; // page 7's descriptors follow its 8-byte header

    EnclosurePages()
    {
        configuration[2] = 0x03; // page lengths, big-endian on the wire
        configuration[3] = 0xFC;
        descriptors[2] = 0x03;
        descriptors[3] = 0xFC;
        configuration[11] = 4; // enclosure descriptor length
    }
    // The type at the position: its count in page 1, then its overall descriptor and elements.
    void addType(int position, uint8_t count, const char *overall, std::vector<const char *> elements)
    {
        // The count is the second byte of a 4-byte type header. Those headers start behind the
        // enclosure descriptor, so the count of position 0 is at 13 + 4 = 17 and that of position
        // 3 at 29. It is given apart from the elements, and callers keep the two in step.
        configuration[13 + 4 + 4 * position] = count;
        // Page 7 has no position numbers: a descriptor belongs to a type only through its place in
        // the sequence. Types must therefore be added in ascending order without gaps, the overall
        // descriptor ahead of the elements.
        next = putDescriptor(next, overall);
        for (const char *element : elements)
            next = putDescriptor(next, element);
    }
    std::size_t putDescriptor(std::size_t at, const char *text)
    {
        // Null and an empty text both give a bare 4-byte descriptor of length 0, which still takes
        // its place in the walk. The length goes into one byte, so a text may have at most 255
        // characters.
        const std::size_t length = text == nullptr ? 0 : std::strlen(text);
        descriptors[at + 3] = uint8_t(length);
        if (length > 0)
            std::memcpy(descriptors.data() + at + 4, text, length);
        // The next descriptor follows without padding, so "1.10" at offset 48 puts it at 56.
        return at + 4 + length;
    }
};

class ElementVersions : public CommandScene {
protected:
    // Reads both pages as the discovery does and sorts the versions.
    void read(const EnclosurePages &pages)
    {
        // Each page is scripted for a single request, so the order has to match the two execute
        // calls below: the configuration first, then the descriptors.
        reply(kReceiveDiagnostic, pages.configuration, 1);
        reply(kReceiveDiagnostic, pages.descriptors, 1);
        ReadEnclosureConfigurationDiagnosticPage configuration(configurationPage_);
        // A failed ASSERT leaves this helper only; the calling test carries on with its own
        // expectations.
        ASSERT_TRUE(configuration.execute(sep()));
        ASSERT_TRUE(versions_.execute(sep()));
        // The element counts come from page 1 and the texts from page 7, so both pages must have
        // been read by now.
        ASSERT_TRUE(versions_.formatVersions(configurationPage_));
    }
    std::string version(int position) const { return versions_.getVersion(position).c_str(); }

    // The page arrays stand before versions_ because members are initialised in declaration order
    // and its constructor is handed elementPage_.
    unsigned char configurationPage_[1032] = {};
    unsigned char elementPage_[1032] = {};
    ReadEnclosureSubcomponentVersions2 versions_{elementPage_};
};

// The types ahead of position 3 differ in count and text length, so its versions are found only if
// every earlier descriptor is stepped over correctly. Its overall descriptor lands at offset 44
// and its elements at 48 and 56.
TEST_F(ElementVersions, AreSortedIntoTheirTypePositions)
{
    EnclosurePages pages;
    pages.addType(0, 2, nullptr, {"9.00", "9.01"}); // not a versioned position
    pages.addType(1, 0, "9.02", {});
    pages.addType(2, 1, nullptr, {""});
    pages.addType(3, 2, nullptr, {"1.10", "1.12"}); // versions per element
    pages.addType(4, 3, "2.05", {"x", "y", "z"});   // the overall version stands for all
    pages.addType(5, 0, "7.00", {});                // no elements: nothing read
    read(pages);

    EXPECT_EQ(version(3), "(1) 1.10, (2) 1.12");
    EXPECT_EQ(version(4), "(1) 2.05");
    // The overall text "7.00" is in the page, but a count of 0 keeps it out of the result.
    EXPECT_EQ(version(5), "");
    EXPECT_EQ(version(0), "");
}

// A version found at position 6 must also be given for position 12, whose own count stays 0 here.
TEST_F(ElementVersions, PositionsSixAndTwelveStandInForEachOther)
{
    EnclosurePages pages;
    // The walk reaches position 6 only through the six before it. Each needs its empty overall
    // descriptor, which puts the one of position 6 at 8 + 6 * 4 = 32.
    for (int position = 0; position < 6; ++position)
        pages.addType(position, 0, nullptr, {});
    pages.addType(6, 1, "4.40", {""});
    read(pages);

    EXPECT_EQ(version(6), "(1) 4.40");
    EXPECT_EQ(version(12), "(1) 4.40");
}

// Counts and lengths from the device that point past the pages end the walk inside them.
TEST_F(ElementVersions, StayWithinThePages)
{
    struct Case {
        const char *name;
        uint8_t count;
        uint8_t elementLength;
        uint16_t pageLength;
        std::string expected;
    };
    // In the first case descriptors of 4 + 255 bytes start at 24, 283, 542 and 801; the next would
    // start at 1060, past the 1032 bytes, so four versions remain. The last one's text runs over
    // the end, but its four version characters are inside. In the second case the next descriptor
    // starts at 24 + 40 = 64 and its text at 68, too late for a page length of 64.
    const Case cases[] = {
        {"elements beyond the buffer", 255, 255, 0x3FC, "(1) 1.00, (2) 5.55, (3) 5.55, (4) 5.55"},
        {"elements beyond the page length", 40, 36, 0x40, "(1) 1.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearScripts();
        // Positions 0 to 2 without elements: empty overall descriptors at 0, 4 and 8; position
        // 3's overall descriptor at 12, its elements from 16 on.
        EnclosurePages pages;
        // Only page 7 gets the other length; page 1 must stay intact so the element count is still
        // read.
        pages.descriptors[2] = uint8_t(c.pageLength >> 8);
        pages.descriptors[3] = uint8_t(c.pageLength);
        pages.configuration[13 + 4 + 4 * 3] = c.count;
        const std::size_t first = 8 + 16;
        pages.descriptors[first + 3] = c.elementLength;
        std::memcpy(pages.descriptors.data() + first + 4, "1.00", 4);
        // Plants a version wherever a walk would land next, up to the end of the buffer, so going
        // one element too far shows up as an extra 5.55. The bound at + 8 leaves room for the
        // header and the four characters.
        for (std::size_t at = first + c.elementLength + 4; at + 8 <= 1032; at += c.elementLength + 4)
            std::memcpy(pages.descriptors.data() + at + 4, "5.55", 4);
        // Both cases use the same versions_ object, so the second result also shows that nothing
        // of the first four versions is kept.
        read(pages);

        EXPECT_EQ(version(3), c.expected);
    }
}

// After a write both commands poll the device until it is ready or their attempts are used up. The
// write still counts as successful when the device never gets ready.
TEST_F(CommandScene, SettlingWaitsEndWhenTheDeviceIsReady)
{
    struct Case {
        const char *name;
        bool chassis;
        bool ready;
        std::size_t readyChecks;
        std::vector<std::chrono::milliseconds> sleeps;
    };
    // The switch command sleeps only after a failed check: 120 times 2000 ms is four minutes. The
    // chassis command has two extra sleeps of 500 ms, hence 2 with an immediate success and 59 + 2
    // = 61 when all 59 checks fail.
    const Case cases[] = {
        {"switch configuration, ready at once", false, true, 1, {}},
        {"switch configuration, never ready", false, false, 120, std::vector<std::chrono::milliseconds>(120, 2000ms)},
        {"chassis serial number, ready at once", true, true, 1, {500ms, 500ms}},
        {"chassis serial number, never ready", true, false, 59, std::vector<std::chrono::milliseconds>(61, 500ms)},
    };
    unsigned char block[352] = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearScripts();
        OstrelSim::clearFaults();
        OstrelSim::clearRequestLog();
        // A new clock for each case starts with an empty list of sleeps. It is not handed to the
        // command, so it has to exist while execute runs.
        Common::RecordingClock clock;
        accept(c.chassis ? 0x0A : 0x3B);
        if (c.ready)
            accept(kTestUnitReady);
        else
            failStatus(kTestUnitReady, 2, {2, 0x04, 0x01, 0}, OstrelSim::kAlways);

        const bool written =
            c.chassis ? WriteChassisSerialNumber(block).execute(sep()) : WriteSwitchConfiguration(block).execute(sep());

        EXPECT_TRUE(written);
        // The 1 is the write itself, which goes out ahead of the checks.
        EXPECT_EQ(controlRequests().size(), 1 + c.readyChecks);
        EXPECT_EQ(clock.sleeps(), c.sleeps);
    }
}

// The caller fills its block with 16-bit numbers in host order and the command sends them high
// byte first. The two bytes of each test value differ, so a missing swap would be noticed.
TEST_F(CommandScene, WriteSwitchConfigurationSendsItsFieldsBigEndian)
{
    unsigned char configuration[352] = {};
    const uint16_t first = 0x0102;
    const uint16_t second = 0x0A0B;
    std::memcpy(configuration + 2, &first, 2);
    std::memcpy(configuration + 16, &second, 2);
    accept(0x3B);
    // The command asks for readiness after the write, so that request needs an answer too.
    accept(kTestUnitReady);
    RecordingDevice device(sep());

    ASSERT_TRUE(WriteSwitchConfiguration(configuration).execute(device));

    // Index 0 is the write; the readiness check comes behind it.
    const std::vector<uint8_t> &sent = device.sent.at(0).dataOut;
    EXPECT_EQ(sent[2], 0x01);
    EXPECT_EQ(sent[3], 0x02);
    EXPECT_EQ(sent[16], 0x0A);
    EXPECT_EQ(sent[17], 0x0B);
}

// The revision area is read in steps, each a write (0x0A) that names the offset followed by a read
// (0x08) that fetches four bytes. An area of 256 bytes takes 64 steps, or 128 requests.
class RevisionArea : public CommandScene {
protected:
    // The area comes back four bytes at a time, in bytes 3 to 6 of each 8-byte reply.
    void scriptArea(const std::vector<uint8_t> &area)
    {
        accept(0x0A);
        // Each read reply is used once and in order, so the n-th read gets the n-th four bytes.
        // The area's size must be a multiple of four, because every step copies four bytes.
        for (std::size_t offset = 0; offset < area.size(); offset += 4) {
            std::vector<uint8_t> step(8, 0);
            std::copy(area.begin() + offset, area.begin() + offset + 4, step.begin() + 3);
            reply(0x08, step, 1);
        }
    }
};

TEST_F(RevisionArea, GivesTheByteThreePlacesAfterTheFirstS)
{
    struct Case {
        const char *name;
        std::size_t mark; // where the "s" stands; 256 for none
        uint8_t expected;
    };
    // The wanted byte is at mark + 3: 252 + 3 = 255 is the last byte of the area, while 253 + 3 =
    // 256 is outside and gives 0.
    const Case cases[] = {
        {"an s early in the area", 10, 0x42},
        {"an s with three bytes behind it", 252, 0x42},
        {"an s too late to have them", 253, 0},
        {"no s at all", 256, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearScripts();
        OstrelSim::clearRequestLog();
        std::vector<uint8_t> area(256, 0x20);
        if (c.mark < 256)
            area[c.mark] = 's';
        if (c.mark + 3 < 256)
            area[c.mark + 3] = 0x42;
        scriptArea(area);
        // Starting from 0xFF shows that the expected 0 was really written by the command.
        unsigned char revision = 0xFF;

        ASSERT_TRUE(ReadAutoRevNumber(revision).execute(sep()));

        EXPECT_EQ(revision, c.expected);
        // The whole area is read even when the "s" comes early.
        EXPECT_EQ(controlRequests().size(), 128u);
    }
}

TEST_F(RevisionArea, AsksEachStepWithItsOffset)
{
    scriptArea(std::vector<uint8_t>(256, 0));
    unsigned char revision = 0;
    RecordingDevice device(sep());

    ASSERT_TRUE(ReadAutoRevNumber(revision).execute(device));

    ASSERT_EQ(device.sent.size(), 128u);
    // Each step sends two requests, so step 5 has its write at index 10 and its read at 11. Its
    // offset is 5 * 4 = 20, the last of the four bytes compared in the data sent.
    const SentRequest &request = device.sent[2 * 5];
    EXPECT_EQ(request.cdb, (std::vector<uint8_t>{0x0A, 0xE0, 0x00, 0x90, 0x08, 0x00}));
    ASSERT_EQ(request.dataOut.size(), 512u);
    EXPECT_EQ(std::vector<uint8_t>(request.dataOut.begin(), request.dataOut.begin() + 4),
              (std::vector<uint8_t>{0x90, 0x02, 0xAC, 20}));
    EXPECT_EQ(device.sent[2 * 5 + 1].cdb, (std::vector<uint8_t>{0x08, 0x00, 0x00, 0x90, 0x08, 0x00}));
}

TEST_F(RevisionArea, StopsAtTheFirstFailedStep)
{
    accept(0x0A);
    accept(0x08);
    // Three reads succeed and the fourth fails. With a write ahead of each read that makes 4 + 4 =
    // 8 requests, and the caller's revision keeps its old value.
    letThrough(0x08, 3);
    failStatus(0x08, 2, {4, 0x44, 0, 0});
    unsigned char revision = 7;

    EXPECT_FALSE(ReadAutoRevNumber(revision).execute(sep()));

    EXPECT_EQ(controlRequests().size(), 8u);
    EXPECT_EQ(revision, 7);
}

} // namespace
} // namespace TransportTest
