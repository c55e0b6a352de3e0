#include "OstrelTestSupport.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace OstrelTest {

FleetFile::FleetFile(const std::string &json) {
  static std::atomic<int> sequence{0};
  path_ = (std::filesystem::path(testing::TempDir()) /
           ("fleet-" + std::to_string(getpid()) + "-" + std::to_string(sequence++) + ".json"))
              .string();
  std::ofstream(path_) << json;
}

FleetFile::~FleetFile() { std::filesystem::remove(path_); }

void loadFleet(const std::string &json) {
  FleetFile file(json);
  OstrelSim::LoadResult result = OstrelSim::loadFleet(file.path());
  ASSERT_TRUE(result.ok) << result.message;
}

void *openCollection(uint32_t objectClass) {
  void *collection = nullptr;
  EXPECT_EQ(OstrelOpenObject(nullptr, objectClass, &collection, 0, 0), OSTREL_STATUS_SUCCESS);
  return collection;
}

std::vector<void *> enumerate(void *parent, uint32_t childClass) {
  std::vector<void *> children;
  for (uint32_t index = 0; index < 1000; ++index) {
    void *child = nullptr;
    uint32_t status = OstrelEnumObject(parent, childClass, index, &child, 0, 0);
    if (status == OSTREL_STATUS_NO_MORE_OBJECTS) return children;
    EXPECT_EQ(status, OSTREL_STATUS_SUCCESS) << "index " << index;
    if (status != OSTREL_STATUS_SUCCESS) return children;
    children.push_back(child);
  }
  ADD_FAILURE() << "the enumeration never ended";
  return children;
}

namespace {

std::vector<void *> members(uint32_t objectClass, uint32_t childClass) {
  void *collection = nullptr;
  uint32_t status = OstrelOpenObject(nullptr, objectClass, &collection, 0, 0);
  if (status == OSTREL_STATUS_NO_MORE_OBJECTS) return {};
  EXPECT_EQ(status, OSTREL_STATUS_SUCCESS);
  std::vector<void *> handles = enumerate(collection, childClass);
  EXPECT_EQ(OstrelCloseObject(collection), OSTREL_STATUS_SUCCESS);
  return handles;
}

}  // namespace

std::vector<void *> arrayControllers() {
  return members(OSTREL_CLASS_ARRAY_CONTROLLERS, OSTREL_CLASS_MEMBER);
}

std::vector<void *> hostBusAdapters() {
  return members(OSTREL_CLASS_HOST_BUS_ADAPTERS, OSTREL_CLASS_MEMBER);
}

std::vector<void *> otherControllers() {
  return members(OSTREL_CLASS_OTHER_CONTROLLERS, OSTREL_CLASS_OTHER_CONTROLLER);
}

std::string text(const char *field, std::size_t size) { return {field, strnlen(field, size)}; }

std::vector<uint8_t> bytes(const uint8_t *field, std::size_t size) { return {field, field + size}; }

std::vector<uint8_t> hex(const std::string &digits) {
  std::vector<uint8_t> result;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    result.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return result;
}

BmicCall::BmicCall(uint8_t opcode, uint32_t dataLength, uint32_t senseLength)
    : data(dataLength), sense(senseLength) {
  record.opcode = opcode;
  record.scsiStatus = kSentinelStatus;
  record.commandStatus = kSentinelCommandStatus;
}

uint32_t BmicCall::send(void *handle, uint32_t direction) {
  record.data = data.empty() ? nullptr : data.data();
  record.dataLength = static_cast<uint32_t>(data.size());
  record.sense = sense.empty() ? nullptr : sense.data();
  record.senseLength = static_cast<uint32_t>(sense.size());
  uint32_t length = sizeof record;
  return OstrelControlObject(handle, OSTREL_CONTROL_BMIC, direction, &record, &length, 0, 0);
}

ScsiCall::ScsiCall(std::vector<uint8_t> cdbBytes, uint32_t dataLength, uint32_t senseLength)
    : cdb(std::move(cdbBytes)), data(dataLength), sense(senseLength) {
  record.scsiStatus = kSentinelStatus;
  record.commandStatus = kSentinelCommandStatus;
}

void ScsiCall::fill() {
  record.cdb = cdb.data();
  record.cdbLength = static_cast<uint8_t>(cdb.size());
  record.data = data.empty() ? nullptr : data.data();
  record.dataLength = static_cast<uint32_t>(data.size());
  record.sense = sense.empty() ? nullptr : sense.data();
  record.senseLength = static_cast<uint32_t>(sense.size());
}

uint32_t ScsiCall::send(void *handle, uint32_t direction) {
  fill();
  uint32_t length = sizeof record;
  return OstrelControlObject(handle, OSTREL_CONTROL_SCSI, direction, &record, &length, 0, 0);
}

uint32_t ScsiCall::sendTo(void *handle, const std::array<uint8_t, 8> &address, uint32_t direction) {
  fill();
  OSTREL_PASSTHRU_REQUEST passThrough{};
  std::memcpy(passThrough.address, address.data(), address.size());
  passThrough.request = record;
  uint32_t length = sizeof passThrough;
  uint32_t status =
      OstrelControlObject(handle, OSTREL_CONTROL_PASSTHRU, direction, &passThrough, &length, 0, 0);
  record = passThrough.request;
  return status;
}

}  // namespace OstrelTest
