// The codes that controller replies carry, read into the texts the tree shows: every decoder
// answers any code, the same text each time, in printable characters; the status records are read
// as they come, whatever their bytes.
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// The fuzzer's bytes as the fields the decoders take, zero past the end.
class Fields {
public:
    Fields(const uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T next()
    {
        T value{};
        const std::size_t n = std::min(sizeof value, size_ - std::min(at_, size_));
        std::memcpy(&value, data_ + std::min(at_, size_), n);
        at_ += sizeof value;
        return value;
    }

    // A reply as long as the bytes left, up to the whole record: a short reply must read as one.
    template <class Record>
    Common::copy_ptr<Record> record()
    {
        const std::size_t from = std::min(at_, size_);
        const auto length = static_cast<uint32_t>(std::min(sizeof(Record), size_ - from));
        auto *bytes = new unsigned char[length];
        std::memcpy(bytes, data_ + from, length);
        at_ += sizeof(Record);
        return Common::copy_ptr<Record>(bytes, length);
    }

private:
    const uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void checkText(const std::function<Common::string()> &decode)
{
    const Common::string first = decode();
    require(first == decode());
    for (const char c : std::string(first.c_str()))
        require(c >= 0x20 && c < 0x7F);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    using Schema::ArrayController;
    using Schema::LogicalDrive;
    using Schema::PhysicalDrive;
    Fields in(data, size);
    const auto u8 = in.next<uint8_t>();
    const auto u8b = in.next<uint8_t>();
    const auto u16 = in.next<uint16_t>();
    const auto u16b = in.next<uint16_t>();
    const auto u32 = in.next<uint32_t>();
    const Common::copy_ptr<_LOGICAL_DRIVE_STATUS> logical = in.record<_LOGICAL_DRIVE_STATUS>();
    const Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> physical = in.record<_PHYSICAL_DRIVE_STATUS>();

    checkText([&] { return Schema::Array::DecodeDriveTypeMixing(u8); });
    checkText([&] { return ArrayController::DecodeExpandPriority(u16, u8); });
    checkText([&] { return ArrayController::DecodeRebuildPriority(u16, u8); });
    checkText([&] { return ArrayController::DecodeSurfaceAnalysisPriority(u16, u32, u16b); });
    checkText([&] { return ArrayController::DecodeRedundancyState(u8); });
    checkText([&] { return ArrayController::DecodeQevSupport(u8); });
    checkText([&] { return ArrayController::DecodeCacheDisableCode(u16); });
    checkText([&] { return ArrayController::DecodeDevicePathSelectionMethod(u8); });
    checkText([&] { return ArrayController::DecodeForcedTransferMode(u8); });
    checkText([&] { return ArrayController::DecodeForcedTransferWidth(u8); });
    checkText([&] { return LogicalDrive::DecodeRaidLevel(u8, u8b, u16); });
    checkText([&] { return LogicalDrive::DecodeStatus(logical); });
    checkText([&] { return LogicalDrive::DecodeDataDistributionMode(u8); });
    checkText([&] { return LogicalDrive::DecodeExpandFailureReason(u8); });
    checkText([&] { return LogicalDrive::DecodeTransformationCapabilityStatus(u8); });
    checkText([&] { return PhysicalDrive::DecodeDeviceType(u8); });
    checkText([&] { return PhysicalDrive::DecodeInterface(physical); });
    checkText([&] { return PhysicalDrive::DecodeLastFailureReason(u8); });
    checkText([&] { return PhysicalDrive::DecodeNegotiatedLinkRate(u8); });
    return 0;
}
