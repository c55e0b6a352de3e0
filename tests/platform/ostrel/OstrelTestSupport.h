#pragma once

// Helpers for tests that drive the simulated device-information library as its callers do:
// through the nine functions, with the control interface only to set the scene.

#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

namespace OstrelTest {

// A fleet description written to a file of its own, removed again at the end of the test.
class FleetFile {
public:
    explicit FleetFile(const std::string &json);
    ~FleetFile();
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// Loads a fleet description; the test fails when it is refused.
void loadFleet(const std::string &json);

// Loads the built-in default fleet with a second array controller `ctl1` beside `ctl0`: VEXMOR,
// slot 3, access id SIMACCID1, a local and a remote logical drive, two physical drives and a tape
// drive.
void loadTwoControllerFleet();

// Opens a top-level class and checks that it opened.
void *openCollection(uint32_t objectClass);

// Every child of a class, asking index 0, 1, 2 ... until the library answers 3 (as callers do);
// fails the test on any other answer.
std::vector<void *> enumerate(void *parent, uint32_t childClass);

// The handles of the array controllers, host bus adapters and other controllers, opening and
// closing their collection.
std::vector<void *> arrayControllers();
std::vector<void *> hostBusAdapters();
std::vector<void *> otherControllers();

template <class Record>
Record readInfo(void *handle, uint32_t infoType)
{
    Record record{};
    uint32_t length = sizeof record;
    EXPECT_EQ(OstrelGetObjectInfo(handle, infoType, 0, &record, &length), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(length, sizeof record);
    return record;
}

std::string text(const char *field, std::size_t size); // up to the first zero
std::vector<uint8_t> bytes(const uint8_t *field, std::size_t size);
std::vector<uint8_t> hex(const std::string &digits);

// A BMIC request with its own data and sense buffers; sentinel values in the outcome fields show
// whether the library wrote them.
struct BmicCall {
    explicit BmicCall(uint8_t opcode, uint32_t dataLength = 512, uint32_t senseLength = 32);
    uint32_t send(void *handle, uint32_t direction = OSTREL_DIRECTION_IN);

    OSTREL_BMIC_REQUEST record{};
    std::vector<uint8_t> data;
    std::vector<uint8_t> sense;
};

// A SCSI request, sent directly (0x8002) or to an address behind the handle (0x8005).
struct ScsiCall {
    explicit ScsiCall(std::vector<uint8_t> cdbBytes, uint32_t dataLength = 0, uint32_t senseLength = 32);
    uint32_t send(void *handle, uint32_t direction = OSTREL_DIRECTION_IN);
    uint32_t sendTo(void *handle, const std::array<uint8_t, 8> &address, uint32_t direction = OSTREL_DIRECTION_IN);

    OSTREL_SCSI_REQUEST record{};
    std::vector<uint8_t> cdb;
    std::vector<uint8_t> data;
    std::vector<uint8_t> sense;

private:
    void fill();
};

// A payload record read out of reply bytes; bytes past the reply stay zero. Its fields are
// alignment-free, so they can be read directly.
template <class Record>
Record recordOf(const std::vector<uint8_t> &bytes, std::size_t at = 0)
{
    Record record{};
    if (at < bytes.size()) {
        std::memcpy(&record, bytes.data() + at, std::min(sizeof record, bytes.size() - at));
    }
    return record;
}

uint32_t bigEndian(const std::vector<uint8_t> &bytes, std::size_t at, std::size_t width);
uint32_t littleEndian(const std::vector<uint8_t> &bytes, std::size_t at, std::size_t width);

// A BMIC sense (data in) with the request parameter and drive field given.
BmicCall sense(void *handle, uint8_t opcode, uint32_t dataLength, uint32_t parameter = 0, uint16_t index = 0);

// The LUN address of a device number, as the simulated controllers report it.
std::array<uint8_t, 8> lunAddress(uint16_t number);

// WRITE BUFFER transfers as the flash sends them: each returns the outcome of one transfer.
struct Transfer {
    uint32_t status = 0; // the library's answer
    uint8_t scsiStatus = 0;
    std::vector<uint8_t> sense;
};
Transfer writeBuffer(void *controller, const std::array<uint8_t, 8> &sep, uint8_t mode, uint32_t offset,
                     const uint8_t *data, uint32_t length);
Transfer activate(void *controller, const std::array<uint8_t, 8> &sep);
// Downloads a whole image: mode 0x0E with offsets in 4096-byte chunks, mode 0x07 appending
// 4096-byte chunks, or S-record text (mode 0x0E, offset 0) in blocks of whole lines of at least
// 0x2C00 characters. Stops at the first transfer that fails and returns it.
Transfer download(void *controller, const std::array<uint8_t, 8> &sep, const std::vector<uint8_t> &image, uint8_t mode,
                  bool textBlocks);
// The sample SEP image that the repository ships (S-record text, revision 2.14).
std::vector<uint8_t> sampleImage();

// The 24-byte entries of REPORT PHYSICAL LUNS report type 2.
std::vector<std::vector<uint8_t>> reportedDevices(void *controller);

inline constexpr uint8_t kSentinelStatus = 0xEE;
inline constexpr uint16_t kSentinelCommandStatus = 0xEEEE;

} // namespace OstrelTest
