#include "OstrelTestSupport.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/ostrel/DefaultFleet.h"
#include "tests/support/source/SourceFolder.h"

namespace OstrelTest {

FleetFile::FleetFile(const std::string &json)
{
    static std::atomic<int> sequence{0};
    path_ = (std::filesystem::path(testing::TempDir()) /
             ("fleet-" + std::to_string(getpid()) + "-" + std::to_string(sequence++) + ".json"))
                .string();
    std::ofstream(path_) << json;
}

FleetFile::~FleetFile()
{
    std::filesystem::remove(path_);
}

void loadFleet(const std::string &json)
{
    FleetFile file(json);
    OstrelSim::LoadResult result = OstrelSim::loadFleet(file.path());
    ASSERT_TRUE(result.ok) << result.message;
}

void loadTwoControllerFleet()
{
    nlohmann::json fleet = nlohmann::json::parse(OstrelSim::defaultFleetDescription());
    fleet["controllers"].push_back(nlohmann::json::parse(R"({
    "name": "ctl1",
    "board": "VEXMOR",
    "pci": {"domain": 0, "bus": 5, "device": 0, "function": 0},
    "slot": 3,
    "accessId": "SIMACCID1",
    "serialNumber": "SIMCTL0002",
    "firmwareRevision": "5.12",
    "logicalDrives": [
      {"number": 0, "label": "Volume", "inUse": true,
       "identifier": "600508B1001C4D7A0000000000000100", "blocks": 143338560, "drives": [0, 1]},
      {"number": 1, "label": "Shared", "remote": true,
       "identifier": "600508B1001C4D7A0000000000000101",
       "enclosureProductId": "QEV2410s", "enclosureWwid": "500143800A1B2C00"}
    ],
    "physicalDrives": [{"number": 0}, {"number": 1}],
    "tapeDrives": [{"number": 5}]
  })"));
    loadFleet(fleet.dump());
}

void *openCollection(uint32_t objectClass)
{
    void *collection = nullptr;
    EXPECT_EQ(OstrelOpenObject(nullptr, objectClass, &collection, 0, 0), OSTREL_STATUS_SUCCESS);
    return collection;
}

std::vector<void *> enumerate(void *parent, uint32_t childClass)
{
    std::vector<void *> children;
    for (uint32_t index = 0; index < 1000; ++index) {
        void *child = nullptr;
        uint32_t status = OstrelEnumObject(parent, childClass, index, &child, 0, 0);
        if (status == OSTREL_STATUS_NO_MORE_OBJECTS)
            return children;
        EXPECT_EQ(status, OSTREL_STATUS_SUCCESS) << "index " << index;
        if (status != OSTREL_STATUS_SUCCESS)
            return children;
        children.push_back(child);
    }
    ADD_FAILURE() << "the enumeration never ended";
    return children;
}

namespace {

std::vector<void *> members(uint32_t objectClass, uint32_t childClass)
{
    void *collection = nullptr;
    uint32_t status = OstrelOpenObject(nullptr, objectClass, &collection, 0, 0);
    if (status == OSTREL_STATUS_NO_MORE_OBJECTS)
        return {};
    EXPECT_EQ(status, OSTREL_STATUS_SUCCESS);
    std::vector<void *> handles = enumerate(collection, childClass);
    EXPECT_EQ(OstrelCloseObject(collection), OSTREL_STATUS_SUCCESS);
    return handles;
}

} // namespace

std::vector<void *> arrayControllers()
{
    return members(OSTREL_CLASS_ARRAY_CONTROLLERS, OSTREL_CLASS_MEMBER);
}

std::vector<void *> hostBusAdapters()
{
    return members(OSTREL_CLASS_HOST_BUS_ADAPTERS, OSTREL_CLASS_MEMBER);
}

std::vector<void *> otherControllers()
{
    return members(OSTREL_CLASS_OTHER_CONTROLLERS, OSTREL_CLASS_OTHER_CONTROLLER);
}

std::string text(const char *field, std::size_t size)
{
    return {field, strnlen(field, size)};
}

std::vector<uint8_t> bytes(const uint8_t *field, std::size_t size)
{
    return {field, field + size};
}

std::vector<uint8_t> hex(const std::string &digits)
{
    std::vector<uint8_t> result;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        result.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return result;
}

BmicCall::BmicCall(uint8_t opcode, uint32_t dataLength, uint32_t senseLength) : data(dataLength), sense(senseLength)
{
    record.opcode = opcode;
    record.scsiStatus = kSentinelStatus;
    record.commandStatus = kSentinelCommandStatus;
}

uint32_t BmicCall::send(void *handle, uint32_t direction)
{
    record.data = data.empty() ? nullptr : data.data();
    record.dataLength = static_cast<uint32_t>(data.size());
    record.sense = sense.empty() ? nullptr : sense.data();
    record.senseLength = static_cast<uint32_t>(sense.size());
    uint32_t length = sizeof record;
    return OstrelControlObject(handle, OSTREL_CONTROL_BMIC, direction, &record, &length, 0, 0);
}

ScsiCall::ScsiCall(std::vector<uint8_t> cdbBytes, uint32_t dataLength, uint32_t senseLength)
    : cdb(std::move(cdbBytes)), data(dataLength), sense(senseLength)
{
    record.scsiStatus = kSentinelStatus;
    record.commandStatus = kSentinelCommandStatus;
}

void ScsiCall::fill()
{
    record.cdb = cdb.data();
    record.cdbLength = static_cast<uint8_t>(cdb.size());
    record.data = data.empty() ? nullptr : data.data();
    record.dataLength = static_cast<uint32_t>(data.size());
    record.sense = sense.empty() ? nullptr : sense.data();
    record.senseLength = static_cast<uint32_t>(sense.size());
}

uint32_t ScsiCall::send(void *handle, uint32_t direction)
{
    fill();
    uint32_t length = sizeof record;
    return OstrelControlObject(handle, OSTREL_CONTROL_SCSI, direction, &record, &length, 0, 0);
}

uint32_t ScsiCall::sendTo(void *handle, const std::array<uint8_t, 8> &address, uint32_t direction)
{
    fill();
    OSTREL_PASSTHRU_REQUEST passThrough{};
    std::memcpy(passThrough.address, address.data(), address.size());
    passThrough.request = record;
    uint32_t length = sizeof passThrough;
    uint32_t status = OstrelControlObject(handle, OSTREL_CONTROL_PASSTHRU, direction, &passThrough, &length, 0, 0);
    record = passThrough.request;
    return status;
}

uint32_t bigEndian(const std::vector<uint8_t> &bytes, std::size_t at, std::size_t width)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | bytes.at(at + i);
    return value;
}

uint32_t littleEndian(const std::vector<uint8_t> &bytes, std::size_t at, std::size_t width)
{
    uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | bytes.at(at + i);
    return value;
}

BmicCall sense(void *handle, uint8_t opcode, uint32_t dataLength, uint32_t parameter, uint16_t index)
{
    BmicCall call(opcode, dataLength);
    call.record.parameter = parameter;
    call.record.index = index;
    EXPECT_EQ(call.send(handle), OSTREL_STATUS_SUCCESS);
    return call;
}

std::array<uint8_t, 8> lunAddress(uint16_t number)
{
    return {0, 0, 0, 0, 0, 0, static_cast<uint8_t>(number), static_cast<uint8_t>(0x40 | ((number >> 8) + 1))};
}

namespace {

Transfer sendWriteBuffer(void *controller, const std::array<uint8_t, 8> &sep, uint8_t mode, uint32_t offset,
                         const uint8_t *data, uint32_t length)
{
    ScsiCall call({0x3B, mode, 0, static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 8),
                   static_cast<uint8_t>(offset), static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
                   static_cast<uint8_t>(length), 0},
                  length, 18);
    if (length != 0)
        std::copy(data, data + length, call.data.begin());
    Transfer transfer;
    transfer.status = call.sendTo(controller, sep, length != 0 ? OSTREL_DIRECTION_OUT : OSTREL_DIRECTION_NONE);
    transfer.scsiStatus = call.record.scsiStatus;
    transfer.sense = call.sense;
    return transfer;
}

bool failed(const Transfer &transfer)
{
    return transfer.status != OSTREL_STATUS_SUCCESS || transfer.scsiStatus != 0;
}

} // namespace

Transfer writeBuffer(void *controller, const std::array<uint8_t, 8> &sep, uint8_t mode, uint32_t offset,
                     const uint8_t *data, uint32_t length)
{
    return sendWriteBuffer(controller, sep, mode, offset, data, length);
}

Transfer activate(void *controller, const std::array<uint8_t, 8> &sep)
{
    return sendWriteBuffer(controller, sep, 0x0F, 0, nullptr, 0);
}

Transfer download(void *controller, const std::array<uint8_t, 8> &sep, const std::vector<uint8_t> &image, uint8_t mode,
                  bool textBlocks)
{
    constexpr std::size_t kChunk = 4096;
    constexpr std::size_t kBlock = 0x2C00;
    Transfer last;
    std::size_t at = 0;
    while (at < image.size()) {
        std::size_t length = std::min(kChunk, image.size() - at);
        if (textBlocks) {
            std::size_t end = std::min(at + kBlock, image.size());
            while (end < image.size() && image[end - 1] != '\n')
                ++end;
            length = end - at;
        }
        uint32_t offset = mode == 0x0E && !textBlocks ? static_cast<uint32_t>(at) : 0;
        last = sendWriteBuffer(controller, sep, mode, offset, image.data() + at, static_cast<uint32_t>(length));
        if (failed(last))
            return last;
        at += length;
    }
    return last;
}

std::vector<uint8_t> sampleImage()
{
    std::ifstream file(testsupport::sourceFolder() + "/platform/ostrel/images/sample-sep-2.14.srec", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::vector<uint8_t>> reportedDevices(void *controller)
{
    ScsiCall head({0xC3, 2, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0}, 8);
    EXPECT_EQ(head.send(controller), OSTREL_STATUS_SUCCESS);
    uint32_t length = bigEndian(head.data, 0, 4);
    uint32_t all = length + 8;
    ScsiCall report({0xC3, 2, 0, 0, 0, 0, static_cast<uint8_t>(all >> 24), static_cast<uint8_t>(all >> 16),
                     static_cast<uint8_t>(all >> 8), static_cast<uint8_t>(all), 0, 0},
                    all);
    EXPECT_EQ(report.send(controller), OSTREL_STATUS_SUCCESS);
    std::vector<std::vector<uint8_t>> entries;
    for (std::size_t at = 8; at + 24 <= report.data.size(); at += 24) {
        entries.emplace_back(report.data.begin() + static_cast<std::ptrdiff_t>(at),
                             report.data.begin() + static_cast<std::ptrdiff_t>(at + 24));
    }
    return entries;
}

} // namespace OstrelTest
