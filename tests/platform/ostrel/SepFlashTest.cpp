/*
 * Sends firmware images to simulated SEPs with WRITE BUFFER and checks which revision runs
 * afterwards. In the deferred mode the transfers gather as pending bytes, and a separate
 * activation checks and installs them or refuses them with a reason; the other two modes install
 * without that step. Results are read both from the simulator's own state and from commands sent
 * through the controller. Fleet, faults, latencies and counters belong to the process, so a test
 * that loops over cases with exact counts loads its fleet again for each one.
 */
#include "OstrelTestSupport.h"

#include "commands/payloads/PhysicalDriveStatus.h"
#include "commands/payloads/SenseBusParameters.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace OstrelTest;
using OstrelSim::ImageFormat;

constexpr uint8_t kDeferred = 0x0E;
constexpr uint8_t kAppendAndActivate = 0x07;
constexpr uint8_t kWholeAndActivate = 0x05;

// One controller with a SEP of each way of taking firmware.
const char *const kSeps = R"({"controllers": [{"name": "ctl", "seps": [
  {"name": "text", "number": 256, "productId": "Qev26", "firmwareRevision": "2.10"},
  {"name": "binary", "number": 257, "productId": "Z9400", "firmwareRevision": "0.90"},
  {"name": "forced", "number": 258, "productId": "Qev26", "imageFormat": "binary",
   "firmwareRevision": "1.00"}
]}]})";

// The revision that the controller's IDENTIFY PHYSICAL DRIVE gives for the SEP at an address.
std::string identifiedRevision(void *controller, const std::vector<uint8_t> &address)
{
    // Turns a LUN address back into a device number: the low six bits of byte 7 hold the high part
    // plus one, byte 6 the low part. With 2 and 1 there, (2 - 1) * 256 + 1 gives 257.
    uint16_t number = static_cast<uint16_t>(((address[7] & 0x3F) - 1) * 256 + address[6]);
    // The device number travels in two halves: the low byte in the top byte of the parameter, the
    // high byte in place in the index field. For 257 (0x0101) these are 0x01000000 and 0x0100.
    BmicCall call = sense(controller, 0x15, 2048, static_cast<uint32_t>(number & 0xFF) << 24,
                          static_cast<uint16_t>(number & 0xFF00));
    return text(recordOf<_PHYSICAL_DRIVE_STATUS>(call.data).sDriveFirmwareRevision, 8);
}

std::string revisionOf(const std::string &sep)
{
    // Asks the simulator itself, not the controller. The name must belong to the loaded fleet,
    // because the result is dereferenced at once.
    return OstrelSim::sepState(sep)->firmwareRevision;
}

TEST(SepFlash, SampleImageFlashesTheDefaultFleetsSepsAndRediscoveryFindsTheNewRevision)
{
    // No fleet is loaded here: the case relies on the default one that the reset before each case
    // brings back.
    void *controller = arrayControllers().at(0);
    std::vector<uint8_t> image = sampleImage();
    ASSERT_FALSE(image.empty());
    const std::array<uint8_t, 8> sep = lunAddress(256);

    Transfer downloaded = download(controller, sep, image, kDeferred, true);
    ASSERT_EQ(downloaded.status, OSTREL_STATUS_SUCCESS);
    ASSERT_EQ(+downloaded.scsiStatus, 0);
    EXPECT_EQ(revisionOf("ctl0/enc0/sep0"), "2.10"); // nothing runs before the activation
    Transfer activated = activate(controller, sep);
    ASSERT_EQ(activated.status, OSTREL_STATUS_SUCCESS);
    ASSERT_EQ(+activated.scsiStatus, 0);

    // After the reset the SEP is found again behind its controller, with the image's revision.
    std::map<std::string, std::string> revisions;
    for (const std::vector<uint8_t> &entry : reportedDevices(controller)) {
        // Entries with 6 in byte 16 are the SEPs. The first eight bytes of an entry are its LUN
        // address, which serves as the map key.
        if (entry[16] == 6)
            revisions[std::string(entry.begin(), entry.begin() + 8)] = identifiedRevision(controller, entry);
    }
    auto key = [](uint16_t number) {
        std::array<uint8_t, 8> address = lunAddress(number);
        return std::string(address.begin(), address.end());
    };
    // Comparing the whole map also catches a SEP that is missing or listed twice under different
    // addresses, and 257 still at 2.10 shows that only the addressed SEP was flashed.
    EXPECT_EQ(revisions, (std::map<std::string, std::string>{{key(256), "2.14"}, {key(257), "2.10"}}));

    // The length in each CDB matches its buffer: 0x040C is 1036 here, and 0xA4 is 164 in the READ
    // BUFFER below.
    ScsiCall page({0x1C, 0x01, 0x01, 0x04, 0x0C, 0x00}, 1036);
    ASSERT_EQ(page.sendTo(controller, sep), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(std::string(page.data.begin() + 44, page.data.begin() + 48), "2.14");
    ScsiCall versions({0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, 0xA4, 0}, 164);
    ASSERT_EQ(versions.sendTo(controller, sep), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(std::string(versions.data.begin() + 8, versions.data.begin() + 12), "2.14");
    auto bus = recordOf<_SENSE_BUS_PARAMETERS>(sense(controller, 0x65, 1024, 0).data);
    EXPECT_EQ(text(bus.boxInquiryData.sProductRevision, 4), "2.14");

    OstrelSim::SepState state = *OstrelSim::sepState("ctl0/enc0/sep0");
    EXPECT_EQ(state.activations, 1u);
    EXPECT_EQ(state.pendingBytes, 0u);
}

// A SEP whose cabling fails over across its reset answers through its own active path until it
// has installed an image, and through the other one from then on; a refused image is no reset.
TEST(SepFlash, ASepAnswersThroughThePathAfterItsResetOnceItHasInstalledAnImage)
{
    loadFleet(R"({"controllers": [{"name": "ctl", "multiPath": true, "seps": [
      {"name": "moving", "number": 256, "productId": "Qev26", "firmwareRevision": "2.10",
       "paths": [{"port": "1E", "box": 1}, {"port": "2E", "box": 1}], "activePath": 0, "activePathAfterReset": 1}
    ]}]})");
    void *controller = arrayControllers().at(0);
    const std::array<uint8_t, 8> sep = lunAddress(256);
    auto activePath = [&] {
        // Device 256 is 0x0100, so its low half, the parameter, is 0 and its high half goes in the
        // index field.
        return +recordOf<_PHYSICAL_DRIVE_STATUS>(sense(controller, 0x15, 2048, 0, 0x0100).data).bActivePathNumber;
    };
    EXPECT_EQ(activePath(), 0);
    EXPECT_EQ(+activate(controller, sep).scsiStatus, 2); // nothing downloaded
    EXPECT_EQ(activePath(), 0);
    ASSERT_EQ(+download(controller, sep, sampleImage(), kDeferred, true).scsiStatus, 0);
    EXPECT_EQ(activePath(), 0);
    ASSERT_EQ(+activate(controller, sep).scsiStatus, 0);
    EXPECT_EQ(activePath(), 1);
}

TEST(SepFlash, EveryDownloadModeInstallsTheImageItCarries)
{
    struct Case {
        const char *name;
        std::string sep;
        uint16_t number;
        uint8_t mode;
        ImageFormat format;
        bool activation; // modes 0x05 and 0x07 install without one
    };
    const Case cases[] = {
        {"S-record blocks, deferred", "text", 256, kDeferred, ImageFormat::SRecord, true},
        {"binary chunks at their offsets, deferred", "binary", 257, kDeferred, ImageFormat::Binary, true},
        {"binary chunks appended", "binary", 257, kAppendAndActivate, ImageFormat::Binary, false},
        {"S-record blocks appended", "text", 256, kAppendAndActivate, ImageFormat::SRecord, false},
        {"a product forced to binary", "forced", 258, kDeferred, ImageFormat::Binary, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fleet for each row puts the revision and the counters back, so exactly one
        // activation can be expected at the end.
        loadFleet(kSeps);
        void *controller = arrayControllers().at(0);
        std::vector<uint8_t> image = OstrelSim::firmwareImage("2.31", c.format, 10000);
        Transfer last = download(controller, lunAddress(c.number), image, c.mode, c.format == ImageFormat::SRecord);
        ASSERT_EQ(+last.scsiStatus, 0);
        // A deferred image must not show before its activation. In the other modes the download
        // has already installed it, and no activation is sent that could add to the count.
        if (c.activation) {
            EXPECT_NE(revisionOf(c.sep), "2.31");
            ASSERT_EQ(+activate(controller, lunAddress(c.number)).scsiStatus, 0);
        }
        EXPECT_EQ(revisionOf(c.sep), "2.31");
        EXPECT_EQ(OstrelSim::sepState(c.sep)->activations, 1u);
    }
    // Mode 0x05 carries the whole image in one transfer.
    loadFleet(kSeps);
    std::vector<uint8_t> whole = OstrelSim::firmwareImage("3.00", ImageFormat::Binary, 3000);
    Transfer once = writeBuffer(arrayControllers().at(0), lunAddress(257), kWholeAndActivate, 0, whole.data(),
                                static_cast<uint32_t>(whole.size()));
    EXPECT_EQ(+once.scsiStatus, 0);
    EXPECT_EQ(revisionOf("binary"), "3.00");
}

TEST(SepFlash, ABadImageIsRefusedAndTheRunningFirmwareStays)
{
    struct Case {
        const char *name;
        std::string sep;
        uint16_t number;
        std::function<std::vector<uint8_t>()> image;
        uint32_t reason; // the INFORMATION field of the refusal
    };
    auto binary = [] { return OstrelSim::firmwareImage("9.99", ImageFormat::Binary, 9000); };
    const Case cases[] = {
        {"nothing downloaded", "binary", 257, [] { return std::vector<uint8_t>(); }, 1},
        {"no revision trailer", "binary", 257, [] { return std::vector<uint8_t>(5000, 0x5A); }, 2},
        {"last chunk missing", "binary", 257,
         [&] {
             std::vector<uint8_t> bytes = binary();
             // Keeps two whole 4096-byte chunks and loses the end of the image, which gives the
             // same reason 2 as bytes without a trailer.
             bytes.resize(8192);
             return bytes;
         },
         2},
        {"a byte changed", "binary", 257,
         [&] {
             std::vector<uint8_t> bytes = binary();
             // Flipping one bit leaves length and trailer as they were, so the refusal is reason 4
             // and not 2.
             bytes[100] ^= 1;
             return bytes;
         },
         4},
        {"binary image to an S-record product", "text", 256, binary, 6},
        {"S-record with a bad checksum", "text", 256,
         [] {
             std::vector<uint8_t> text = OstrelSim::firmwareImage("9.99", ImageFormat::SRecord, 2000);
             // Picks '1' when the character is '0' and '0' otherwise, so the text is certain to
             // change while its length stays the same.
             text[text.size() - 20] = text[text.size() - 20] == '0' ? '1' : '0';
             return text;
         },
         6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(kSeps);
        void *controller = arrayControllers().at(0);
        std::string before = revisionOf(c.sep);
        std::vector<uint8_t> image = c.image();
        // An empty image sends no transfer at all, so the activation finds nothing pending. The
        // others are accepted transfer by transfer: their content is judged only at the
        // activation.
        if (!image.empty()) {
            Transfer sent = download(controller, lunAddress(c.number), image, kDeferred, c.sep == "text");
            ASSERT_EQ(+sent.scsiStatus, 0);
        }
        Transfer refused = activate(controller, lunAddress(c.number));
        ASSERT_EQ(refused.status, OSTREL_STATUS_SUCCESS);
        // Status 2 is CHECK CONDITION, and the sense is in fixed format: key 5 is ILLEGAL REQUEST,
        // 0x2C a command sequence error. In 0xF0 the top bit marks the information field, bytes 3
        // to 6, as valid; it carries the reason.
        EXPECT_EQ(+refused.scsiStatus, 2);
        EXPECT_EQ(refused.sense[2] & 0x0F, 5);
        EXPECT_EQ(refused.sense[12], 0x2C);
        EXPECT_EQ(refused.sense[0], 0xF0); // the information field is valid
        EXPECT_EQ(bigEndian(refused.sense, 3, 4), c.reason);
        EXPECT_EQ(revisionOf(c.sep), before);
        EXPECT_EQ(OstrelSim::sepState(c.sep)->refusedImages, 1u);
    }
}

TEST(SepFlash, ATransferThatNeverArrivedLeavesAnImageThatIsRefused)
{
    loadFleet(kSeps);
    void *controller = arrayControllers().at(0);
    // The second transfer fails in the library: the SEP never receives it. A fault that changes
    // nothing lets the first one through.
    OstrelSim::Match writes{.device = "binary", .code = 0x3B};
    // Each fault is used up by one matching transfer, in the order they were injected: the first
    // transfer takes this one, the second takes the underrun, and the third finds none left.
    OstrelSim::injectFault({.match = writes, .commandStatus = 0});
    OstrelSim::injectFault({.match = writes, .libraryStatus = OSTREL_STATUS_BUFFER_UNDERRUN});
    std::vector<uint8_t> image = OstrelSim::firmwareImage("4.00", ImageFormat::Binary, 12000);
    std::vector<uint32_t> statuses;
    // The loop is written out because download() stops at the first transfer that fails, while
    // here the third must still be sent after the second is lost.
    for (uint32_t at = 0; at < image.size(); at += 4096) {
        uint32_t length = std::min<uint32_t>(4096, static_cast<uint32_t>(image.size()) - at);
        statuses.push_back(writeBuffer(controller, lunAddress(257), kDeferred, at, image.data() + at, length).status);
    }
    // These are the library's answers only. The third is 0 because the request was delivered; the
    // SEP's own refusal shows in the pending bytes below.
    EXPECT_EQ(statuses, (std::vector<uint32_t>{0, OSTREL_STATUS_BUFFER_UNDERRUN, 0}));
    // The third transfer would leave a hole where the second belongs: the SEP refused it too.
    EXPECT_EQ(OstrelSim::sepState("binary")->pendingBytes, 4096u);
    EXPECT_EQ(+activate(controller, lunAddress(257)).scsiStatus, 2);
    EXPECT_EQ(revisionOf("binary"), "0.90");
}

TEST(SepFlash, TransfersThatBreakTheDownloadAreRefused)
{
    loadFleet(kSeps);
    void *controller = arrayControllers().at(0);
    std::vector<uint8_t> chunk(512, 0x11);
    struct Case {
        const char *name;
        uint16_t number;
        uint8_t mode;
        uint32_t offset;
        uint32_t length;
        uint32_t dataLength;
    };
    const Case cases[] = {
        {"binary offset past what arrived", 257, kDeferred, 4096, 512, 512},
        {"text that does not continue where the last block ended", 256, kDeferred, 100, 512, 512},
        {"a CDB length longer than the data", 257, kDeferred, 0, 512, 100},
        {"an unknown mode", 257, 0x02, 0, 512, 512},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The CDB is built by hand so that its length can differ from the data sent, which
        // writeBuffer() with its single length cannot express. Offset 4096 becomes the bytes 0x00,
        // 0x10, 0x00 and length 512 becomes 0x02, 0x00; the top length byte stays 0, enough for
        // lengths below 65536.
        ScsiCall call({0x3B, c.mode, 0, static_cast<uint8_t>(c.offset >> 16), static_cast<uint8_t>(c.offset >> 8),
                       static_cast<uint8_t>(c.offset), 0, static_cast<uint8_t>(c.length >> 8),
                       static_cast<uint8_t>(c.length), 0},
                      c.dataLength);
        ASSERT_EQ(call.sendTo(controller, lunAddress(c.number), OSTREL_DIRECTION_OUT), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(+call.record.scsiStatus, 2);
        EXPECT_EQ(call.sense[12], 0x24);
    }
}

TEST(SepFlash, DownloadsToTwoSepsOfOneControllerRunAtOnceAndTheCountersShowIt)
{
    loadTwoControllerFleet();
    void *controller = arrayControllers().at(0);
    // Every WRITE BUFFER waits until both downloads are inside one, the first time.
    std::mutex mutex;
    std::condition_variable arrived;
    int inside = 0;
    bool met = false;
    // The first caller waits with the mutex released, which lets the second in to set the flag and
    // wake it. The flag stays set, so later transfers pass straight through. If downloads ran one
    // after the other, the wait would end after five seconds and the check of the flag would fail
    // instead of the test hanging. The lambda refers to locals, so both threads must be joined
    // before these go away.
    OstrelSim::setSleeper([&](std::chrono::microseconds) {
        std::unique_lock lock(mutex);
        if (++inside == 2)
            met = true;
        arrived.notify_all();
        arrived.wait_for(lock, std::chrono::seconds(5), [&] { return met; });
        --inside;
    });
    // The latency is what brings the sleeper into play, and only for WRITE BUFFER; its length does
    // not matter, as the sleeper does its own waiting.
    OstrelSim::setLatency(std::chrono::microseconds(1), {.code = 0x3B});
    std::vector<uint8_t> image = sampleImage();
    // Sized before the threads start, so that each writes only its own element and needs no lock.
    std::vector<Transfer> results(2);
    std::vector<std::thread> threads;
    const uint16_t seps[] = {256, 257};
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            results[i] = download(controller, lunAddress(seps[i]), image, kDeferred, true);
            // Activates only after a good download; otherwise the failed transfer stays as the
            // result and the check after the join reports it.
            if (results[i].scsiStatus == 0)
                results[i] = activate(controller, lunAddress(seps[i]));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_TRUE(met);
    for (const Transfer &result : results)
        EXPECT_EQ(+result.scsiStatus, 0);
    EXPECT_EQ(revisionOf("ctl0/enc0/sep0"), "2.14");
    EXPECT_EQ(revisionOf("ctl0/enc1/sep0"), "2.14");
    OstrelSim::Concurrency throughController = OstrelSim::downloads("ctl0");
    EXPECT_EQ(throughController.maximum, 2u);
    EXPECT_EQ(throughController.current, 0u);
    // Two downloads of six blocks make at least 12 requests. It is a lower bound, while the
    // maximum of 2 above is exact because only two threads send.
    EXPECT_GE(throughController.requests,
              2u * 6u); // six blocks of text each; activations not counted
    EXPECT_EQ(OstrelSim::downloads().maximum, 2u);
    EXPECT_EQ(OstrelSim::downloads("ctl1").requests, 0u);
}

} // namespace
