// The command cache's virtual state over recorded replies and write payloads taken from the
// fuzzer's bytes: each simulated write edits its recorded replies only within their bytes and
// the caller's payload only within its length, whatever lengths, counts and offsets the replies
// and the payload carry; a divisor of 0 leaves the recorded reply as it was.
#include "transport/cache/BmicKey.h"
#include "transport/cache/CacheOpcode.h"
#include "transport/cache/CacheState.h"
#include "transport/cache/WriteSimulationTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr uint8_t kSimulatedWrites[] = {0x30, 0x52, 0x54, 0x57, 0x60, 0x62, 0x63, 0x81, 0xC0, 0xD6, 0xE0};

// Takes a piece of the input: a 16-bit length, then that many bytes (fewer at the end).
std::vector<uint8_t> take(std::span<const uint8_t> &input)
{
    if (input.size() < 2)
        return {};
    const std::size_t wanted = input[0] | std::size_t{input[1]} << 8;
    input = input.subspan(2);
    const std::size_t length = wanted < input.size() ? wanted : input.size();
    std::vector<uint8_t> piece(input.begin(), input.begin() + length);
    input = input.subspan(length);
    return piece;
}

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 6)
        return 0;
    const WriteSimulation *row = findWriteSimulation(kSimulatedWrites[data[0] % std::size(kSimulatedWrites)]);
    const uint32_t parameter = data[1];
    const uint16_t index = data[2];
    std::span<const uint8_t> input(data + 3, size - 3);

    _CACHE_STATE state;
    state.enabled = true;
    const bool fromRequest = row->key == WriteSimulation::Key::FromRequest;
    const uint32_t keyParameter = fromRequest ? parameter : 0;
    const uint16_t keyIndex = fromRequest ? index : 0;
    auto &reads = state.bmicReads.live;
    reads[bmicKey(CacheOpcode::IdentifyLogicalDrive, keyParameter, keyIndex)].data = take(input);
    reads[bmicKey(row->senseOpcode, keyParameter, keyIndex)].data = take(input);
    reads[bmicKey(CacheOpcode::IdentifyController, 0, 0)].data = take(input);
    for (uint32_t drive = 0; drive < 4; ++drive)
        reads[bmicKey(CacheOpcode::IdentifyPhysicalDrive, drive << 24, 0)].data = take(input);
    std::vector<uint8_t> payload = take(input);
    const std::size_t payloadLength = payload.size();
    // A guard past the payload that no edit may touch.
    payload.resize(payloadLength + 16, 0xA5);

    OSTREL_BMIC_REQUEST request{};
    request.opcode = row->writeOpcode;
    request.parameter = parameter;
    request.index = index;
    request.data = payload.data();
    request.dataLength = static_cast<uint32_t>(payloadLength);
    _BMIC_READ_CACHE &reply = reads[bmicKey(row->senseOpcode, keyParameter, keyIndex)];
    row->edit(state, request, reply);
    for (std::size_t i = payloadLength; i < payload.size(); ++i)
        require(payload[i] == 0xA5);
    return 0;
}
