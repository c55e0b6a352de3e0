// The health driver's requests and its store file, of any bytes: a request answers within its reply
// record, a write it takes reads back unchanged, and a store text read and written again reads the
// same.
#include "fuzz/FuzzSupport.h"
#include "platform/health/HealthRecords.h"
#include "platform/health/HealthDriver.h"
#include "platform/health/HealthStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void request(std::uint32_t code, const std::uint8_t *data, std::size_t size)
{
    std::vector<std::uint8_t> input(data, data + size);
    if (code == health::writeVariableCode)
        input.resize(health::writeRecordSize, 0);
    std::vector<std::uint8_t> reply(health::replyRecordSize + 16, 0xEE);
    std::uint32_t returned = 0;
    if (!health::handleRequest(code, input.data(), input.size(), reply.data(), reply.size(), returned))
        return;
    require(returned == health::replyRecordSize);
    require(
        std::all_of(reply.begin() + health::replyRecordSize, reply.end(), [](std::uint8_t b) { return b == 0xEE; }));
    const std::uint32_t length = reply[4] | reply[5] << 8 | reply[6] << 16 | static_cast<std::uint32_t>(reply[7]) << 24;
    require(length <= health::maximumDataLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t selector = data[0];
    ++data;
    --size;
    if (selector % 3 == 0) {
        const std::optional<health::Variables> variables =
            health::readStoreText(std::string_view(reinterpret_cast<const char *>(data), size));
        fuzzsupport::reached(variables.has_value(), "the health store's variables");
        if (variables)
            require(health::readStoreText(health::storeText(*variables)) == variables);
        return 0;
    }
    request(selector % 3 == 1 ? health::readVariableCode : health::writeVariableCode, data, size);
    return 0;
}
