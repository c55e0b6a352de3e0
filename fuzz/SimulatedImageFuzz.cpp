// The simulated SEP's image assembly and trailer check. Any run of download transfers leaves the
// SEP on its old revision or on one that an accepted trailer names; a built image passes the
// check with its revision; S-record text decodes back to the bytes it encodes.
#include "platform/ostrel/FirmwareImage.h"
#include "platform/ostrel/SRecordText.h"
#include "platform/ostrel/SepFirmware.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace OstrelSim;

// An input byte modulo 4 picks the entry, so that divisor must match the length of this list.
constexpr uint8_t kModes[] = {0x05, 0x07, 0x0E, 0x0F};
constexpr char kOldRevision[] = "0.01";

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// Reads the input front to back; past its end every read gives zeros.
class Input {
public:
    explicit Input(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool empty() const { return bytes_.empty(); }
    // Joins the bytes with the first one highest: 0x01 0x02 read with width 2 gives 258. If only
    // the 0x01 is left, the missing byte counts as zero and the result is 256.
    uint32_t number(std::size_t width)
    {
        uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value = value << 8 | take(1).front();
        return value;
    }
    std::span<const uint8_t> take(std::size_t count)
    {
        // Static because the returned span only points at it. Past the end, any count but 0 gives
        // this single zero byte, whatever the count, so front() in number always has an element to
        // read.
        static const uint8_t zero[1] = {};
        if (bytes_.empty())
            return count == 0 ? bytes_ : std::span<const uint8_t>(zero, 1);
        std::span<const uint8_t> taken = bytes_.first(std::min(count, bytes_.size()));
        bytes_ = bytes_.subspan(taken.size());
        return taken;
    }

private:
    std::span<const uint8_t> bytes_;
};

void checkAssembly(std::span<const uint8_t> data)
{
    Input input(data);
    const ImageFormat format = input.number(1) % 2 == 0 ? ImageFormat::Binary : ImageFormat::SRecord;
    SepFirmware sep(kOldRevision, format);
    // Each pass takes at least the mode byte, so the loop ends. A transfer is one mode byte, two
    // offset bytes, two length bytes and then the chunk; a length of 1024 wraps to an empty chunk,
    // and 1023 is the longest.
    while (!input.empty()) {
        const uint8_t mode = kModes[input.number(1) % 4];
        const uint32_t offset = input.number(2);
        const std::span<const uint8_t> chunk = input.take(input.number(2) % 1024);
        sep.download(mode, offset, chunk);
    }
    sep.activate();
    const SepState state = sep.state();
    require(state.firmwareRevision.size() <= FirmwareImage::kMaxRevision);
    // Without a counted activation, no sequence of downloads may change the revision that the SEP
    // reports.
    if (state.activations == 0)
        require(state.firmwareRevision == kOldRevision);
}

void checkRoundTrips(std::span<const uint8_t> data)
{
    // A first byte of 12 gives split 3: the revision is bytes 4 to 6 and the payload starts at
    // byte 7. Each bound is clamped to the input's size, so a short input gives a shorter or empty
    // revision and an empty payload.
    const std::size_t split = data.empty() ? 0 : data[0] % 9;
    const std::string revision(data.begin() + std::min(split + 1, data.size()),
                               data.begin() + std::min(split + 1 + split, data.size()));
    const std::span<const uint8_t> payload = data.subspan(std::min(split + 1 + split, data.size()));
    const std::vector<uint8_t> image = FirmwareImage::build(revision, payload);
    const FirmwareImage::Verdict verdict = FirmwareImage::check(image);
    // The check is expected to see the revision only up to its first NUL. A revision that is empty
    // or starts with NUL must therefore be refused with kNoRevision, although build accepted it.
    const std::string named = revision.substr(0, revision.find('\0'));
    require(verdict.refusal == (named.empty() ? FirmwareImage::kNoRevision : FirmwareImage::kAccepted));
    if (verdict.refusal == FirmwareImage::kAccepted)
        require(verdict.revision == named);

    const std::string text = SRecordText::encode(payload, "fuzz");
    const std::optional<std::vector<uint8_t>> decoded =
        SRecordText::decode(std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
    // An empty payload still runs through encode and decode, but nothing is required of the
    // result.
    if (payload.empty())
        return;
    // With both ends given, std::equal also compares the lengths, so extra or missing decoded
    // bytes fail.
    require(decoded && std::equal(decoded->begin(), decoded->end(), payload.begin(), payload.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    // The raw input goes straight into both readers and their answers are dropped: only a trap or
    // an abort would count here.
    FirmwareImage::check(bytes);
    SRecordText::decode(bytes);
    checkAssembly(bytes);
    checkRoundTrips(bytes);
    return 0;
}
