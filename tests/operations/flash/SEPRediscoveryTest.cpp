/*
 * Checks how a flash worker finds its processor again after a reset, by playing it identify
 * replies from before and after. A Seen describes one reply: cases start from its defaults, change
 * a few fields, and replyOf() turns the result into the raw structure. The table test queues both
 * replies after discovery and before the worker is built, so the worker starts from the old one
 * and rediscover() meets the new one. The outcome is read from the attributes of the worker's
 * result. The second test makes an identify fail and reads the request log to see where the search
 * stopped.
 */
#include "FlashScene.h"

#include "tests/support/DiscoveryScene.h"

#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/ModeEFSEPFlashThreadable.h"

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

using namespace FlashScene;

constexpr uint8_t kIdentify = 0x15;

// An identify reply of the processor as seen before or after its reset.
struct Seen {
    // Has to hold 16 characters, padding included, because replyOf() copies 16 bytes without
    // looking for the terminator.
    const char *product = "Qev26           ";
    std::array<uint8_t, 8> wwid{0x50, 0x01, 0x43, 0x80, 0, 0, 0x01, 0xF8};
    const char *revision = "1.20";
    const char *port = "1E";
    uint8_t box = 3;
    // Index into pathPorts and pathBoxes: 1 selects port 2E in box 4, not the port and box given
    // above. A value outside the two entries, such as the 8 used below, makes a reply without an
    // active path.
    uint8_t activePath = 1;
    uint8_t presentPaths = 0x03;
    const char *pathPorts[2] = {"1E", "2E"};
    uint8_t pathBoxes[2] = {3, 4};
};

_PHYSICAL_DRIVE_STATUS replyOf(const Seen &seen)
{
    // Zeroed first, so a field that is filled partly or not at all, such as an empty revision,
    // holds zero bytes.
    _PHYSICAL_DRIVE_STATUS reply{};
    std::memcpy(reply.sDriveModel, "SIMVEND ", 8);
    std::memcpy(reply.sDriveModel + 8, seen.product, 16);
    std::memcpy(reply.sDriveFirmwareRevision, seen.revision, std::strlen(seen.revision));
    std::memcpy(reply.sPhysicalPort, seen.port, 2);
    reply.bPhysicalBox = seen.box;
    std::memcpy(reply.bWWID, seen.wwid.data(), seen.wwid.size());
    reply.bActivePathNumber = seen.activePath;
    reply.bRedundantPathPresentMap = seen.presentPaths;
    // The second path is reached by offset from the first one's fields, which relies on the two
    // ports lying two bytes apart and the two boxes one byte apart.
    auto *bytes = reinterpret_cast<unsigned char *>(&reply);
    for (int path = 0; path < 2; ++path) {
        std::memcpy(bytes + offsetof(_PHYSICAL_DRIVE_STATUS, sMultiPathPort1) + 2 * path, seen.pathPorts[path], 2);
        bytes[offsetof(_PHYSICAL_DRIVE_STATUS, bMultiPathBox1) + path] = seen.pathBoxes[path];
    }
    return reply;
}

void answerIdentify(const Seen &seen)
{
    const _PHYSICAL_DRIVE_STATUS reply = replyOf(seen);
    DiscoveryScene::answerBmic("ctl0", kIdentify, reply, 1);
}

template <class Change>
Seen changed(Change change)
{
    Seen seen;
    change(seen);
    return seen;
}

// Another WWID, port, box and active path: only a rule of the product can find it.
Seen elsewhere()
{
    return changed([](Seen &s) {
        s.wwid[5] = 0x77;
        s.port = "3E";
        s.box = 9;
        s.activePath = 0;
        s.pathPorts[0] = "3E";
        s.pathBoxes[0] = 9;
    });
}

// Elsewhere, with the default WWID but for its last byte.
Seen withLastWWIDByte(uint8_t last)
{
    Seen seen = elsewhere();
    seen.wwid = Seen{}.wwid;
    // The default ends in 0xF8. A last byte of 0x00 is eight higher with the carry dropped (0xF8 +
    // 8 = 0x100, while the byte before stays 0x01), and 0xF0 is eight lower.
    seen.wwid[7] = last;
    return seen;
}

Seen running(const char *revision)
{
    return changed([revision](Seen &s) { s.revision = revision; });
}

TEST(SEPRediscovery, FindsTheProcessorByWWIDProductOrPathAsItsProductAllows)
{
    constexpr char klv[] = "KLV 24          ";
    // Static because the lambdas below use it without a capture; klv is used outside lambdas and
    // needs no static storage.
    static constexpr char renamed[] = "MV27x25SFF      ";
    struct Case {
        const char *name;
        const char *productId;
        Seen before;
        Seen after;
        bool found;
    };
    const Case cases[] = {
        {"same WWID elsewhere", "Qev26           ", Seen{}, changed([](Seen &s) {
             s.port = "3E";
             s.activePath = 0;
         }),
         true},
        {"another WWID elsewhere", "Qev26           ", Seen{}, elsewhere(), false},
        {"same active path", "Qev26           ", Seen{}, changed([](Seen &s) {
             // WWID and port differ, but active path 1 still leads to port 2E in box 4, so the
             // path alone makes the match.
             s.wwid[5] = 0x77;
             s.port = "3E";
         }),
         true},
        {"another active path at the same port and box", "Qev26           ", Seen{}, changed([](Seen &s) {
             // Port 1E and box 3 still agree, but they count only when the old reply had no active
             // path, as the next case shows.
             s.wwid[5] = 0x77;
             s.activePath = 0;
         }),
         false},
        {"same port and box without an active path", "Qev26           ", changed([](Seen &s) { s.activePath = 8; }),
         changed([](Seen &s) {
             s.wwid[5] = 0x77;
             s.activePath = 0;
         }),
         true},
        {"unknown port", "Qev26           ", changed([](Seen &s) {
             s.port = "??";
             s.activePath = 8;
         }),
         changed([](Seen &s) {
             s.wwid[5] = 0x77;
             s.port = "??";
         }),
         false},
        {"no box", "Qev26           ", changed([](Seen &s) {
             s.box = 255;
             s.activePath = 8;
         }),
         changed([](Seen &s) {
             s.wwid[5] = 0x77;
             s.box = 255;
         }),
         false},
        {"same path, another product", "Qev26           ", Seen{}, changed([](Seen &s) {
             s.wwid[5] = 0x77;
             s.product = "Qev22           ";
         }),
         false},
        {"renamed product, any of its processors", renamed, changed([](Seen &s) { s.product = renamed; }),
         changed([](Seen &s) {
             s = elsewhere();
             s.product = renamed;
         }),
         true},
        {"renamed product, another product", renamed, changed([](Seen &s) { s.product = renamed; }), elsewhere(),
         false},
        {"moving WWID up from 1.42, no carry", klv, running("1.42"), withLastWWIDByte(0x00), true},
        {"moving WWID down from 1.42", klv, running("1.42"), withLastWWIDByte(0xF0), false},
        {"moving WWID down from 1.50", klv, running("1.50"), withLastWWIDByte(0xF0), true},
        {"moving WWID without a revision", klv, running(""), withLastWWIDByte(0x00), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverProcessors(R"({"name": "ctl0/sep0", "number": 5, "productId": "Qev26"})");
        answerIdentify(c.before);
        answerIdentify(c.after);
        // Built without an image, since the test goes straight to rediscover() and flashes
        // nothing.
        ModeEFSEPFlashThreadable worker(processor(5), c.productId, nullptr, 0);
        // A new worker's result is a success, as after a flash and its reset.
        worker.rediscover();

        const Attributes notFound = {{ATTR_NAME_ADDITIONAL_STATUS, "2147483648"},
                                     {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR}};
        const Attributes found = {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SUCCESS}};
        EXPECT_EQ(attributesOf(worker.getResult()), c.found ? found : notFound);
    }
}

TEST(SEPRediscovery, AProcessorThatCannotBeIdentifiedEndsTheSearch)
{
    // Two processors; the identify of the first one listed fails, so the second is never asked.
    discoverProcessors(R"({"name": "ctl0/sep0", "number": 5, "productId": "Qev26"},
                          {"name": "ctl0/sep1", "number": 6, "productId": "Qev26"})");
    ModeEFSEPFlashThreadable worker(processor(6), "Qev26           ", nullptr, 0);
    // Queued once the worker exists, so that the failure meets rediscover() and not an earlier
    // identify. Clearing the log afterwards leaves just the requests of the search to be compared.
    DiscoveryScene::failBmic("ctl0", kIdentify, {5, 0x24, 0}, 1);
    OstrelSim::clearRequestLog();
    worker.rediscover();

    EXPECT_EQ(attributesOf(worker.getResult()), (Attributes{{ATTR_NAME_ADDITIONAL_STATUS, "2147483648"},
                                                            {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR}}));
    EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("ctl0"), std::vector<uint8_t>{kIdentify});
}

} // namespace
