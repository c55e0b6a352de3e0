// The array accelerator's edit of a sensed cache configuration: whatever extended-map offset and
// length the reply carries and however many logical drives the controller claims, loading the
// cache-disabled map, switching drives in it and storing it back stay within the reply's bytes.
#include "commands/FieldMaps.h"
#include "transport/BMICDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A controller that only tells its limits.
class Limits : public BMICDevice {
public:
    explicit Limits(uint16_t logicalDrives) : logicalDrives_(logicalDrives) {}
    uint8_t getOptionByte() override { return 0; }
    uint16_t getMaxLogicalDrives() override { return logicalDrives_; }
    uint16_t getMaxPhysicalDrives() override { return 128; }
    bool send(BmicRequest &) override { return false; }
    uint32_t getTransferSize(uint8_t) override { return 0; }
    void setTransferSize(uint8_t, uint32_t) override {}

private:
    uint16_t logicalDrives_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    Limits controller(static_cast<uint16_t>(data[0] | data[1] << 8));
    const uint8_t drive = data[2];
    data += 3;
    size -= 3;
    // The command's buffer holds at least the fixed record, the rest as the reply gave it.
    const std::size_t length = std::max(size, sizeof(_CACHE_CONFIG_STATUS));
    auto *bytes = new unsigned char[length]();
    std::memcpy(bytes, data, size);
    Common::copy_ptr<_CACHE_CONFIG_STATUS> reply(bytes, static_cast<uint32_t>(length));
    CacheDisabledMap map(controller, reply);
    map.SetBit(drive, !map.IsSet(drive));
    map.Invert();
    map.Store(reply);
    return 0;
}
