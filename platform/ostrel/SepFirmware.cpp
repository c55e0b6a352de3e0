/*
 * Assembles firmware transfers into pending bytes and installs them as the running revision.
 * download collects through append or place, or hands its data straight to install; activate
 * installs what was collected. The public methods take the mutex and the private ones rely on it
 * being held, so calling a public method from inside would deadlock. install is the one place
 * where an image changes the revision and the activation count.
 */
#include "platform/ostrel/SepFirmware.h"

#include "platform/ostrel/FirmwareImage.h"
#include "platform/ostrel/SRecordText.h"
#include "platform/ostrel/ScsiCodes.h"

#include <algorithm>

namespace OstrelSim {
namespace {

constexpr uint8_t kModeDownloadActivate = 0x05;
constexpr uint8_t kModeDownloadOffsetsActivate = 0x07;
constexpr uint8_t kModeDownloadOffsetsDeferred = 0x0E;
// More than any SEP's flash holds; a download that grows beyond it is refused.
constexpr std::size_t kMaxImageBytes = 64u << 20;

Sense refusal(uint32_t reason)
{
    return {kSenseKeyIllegalRequest, kAscCommandSequenceError, 0, reason};
}

const Sense kInvalidField{kSenseKeyIllegalRequest, kAscInvalidFieldInCdb, 0, 0};

} // namespace

std::string SepFirmware::revision() const
{
    std::lock_guard lock(mutex_);
    return revision_;
}

void SepFirmware::setRevision(std::string revision)
{
    std::lock_guard lock(mutex_);
    revision_ = std::move(revision);
}

SepState SepFirmware::state() const
{
    std::lock_guard lock(mutex_);
    return {revision_, pending_.size(), activations_, refusals_};
}

std::optional<Sense> SepFirmware::download(uint8_t mode, uint32_t offset, std::span<const uint8_t> data)
{
    std::lock_guard lock(mutex_);
    switch (mode) {
    case kModeDownloadActivate:
        // The transfer is a whole image by itself; install drops whatever was pending.
        return install(data);
    case kModeDownloadOffsetsActivate: {
        if (auto refused = append(offset, data))
            return refused;
        // An unfinished image is no error: the transfer succeeds and the bytes wait for the next
        // one.
        std::optional<std::vector<uint8_t>> image = completeImage();
        if (!image)
            return std::nullopt;
        return install(*image);
    }
    case kModeDownloadOffsetsDeferred:
        return format_ == ImageFormat::SRecord ? append(offset, data) : place(offset, data);
    default:
        return kInvalidField;
    }
}

std::optional<Sense> SepFirmware::activate()
{
    std::lock_guard lock(mutex_);
    if (pending_.empty()) {
        ++refusals_;
        return refusal(FirmwareImage::kNothingDownloaded);
    }
    // install clears pending_ before it reads its argument, so the bytes move to a local first; a
    // span into pending_ would lose its contents.
    std::vector<uint8_t> received = std::move(pending_);
    pending_.clear();
    return install(received);
}

std::optional<Sense> SepFirmware::append(uint32_t offset, std::span<const uint8_t> data)
{
    // Text restarts at an S0 header, because offset 0 can also mark a plain continuation.
    if (format_ == ImageFormat::SRecord && SRecordText::beginsWithHeader(data))
        pending_.clear();
    // Appending transfers carry offset 0, or the position they continue at.
    if (offset != 0 && offset != pending_.size())
        return kInvalidField;
    if (pending_.size() + data.size() > kMaxImageBytes)
        return kInvalidField;
    pending_.insert(pending_.end(), data.begin(), data.end());
    return std::nullopt;
}

std::optional<Sense> SepFirmware::place(uint32_t offset, std::span<const uint8_t> data)
{
    if (offset == 0)
        pending_.clear();
    // A transfer may rewrite or continue what arrived, never leave a hole before it.
    if (offset > pending_.size())
        return kInvalidField;
    std::size_t end = static_cast<std::size_t>(offset) + data.size();
    if (end > kMaxImageBytes)
        return kInvalidField;
    // A rewrite inside the image keeps its tail: with 8192 bytes pending, 1024 bytes at offset
    // 4096 end at 5120 and the size stays 8192.
    if (end > pending_.size())
        pending_.resize(end);
    std::copy(data.begin(), data.end(), pending_.begin() + offset);
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> SepFirmware::completeImage() const
{
    if (format_ == ImageFormat::SRecord) {
        std::optional<std::vector<uint8_t>> bytes = SRecordText::decode(pending_);
        std::size_t length = 0;
        // Text cut in the middle of a record does not decode, which here means that more is to
        // come.
        if (!bytes || !FirmwareImage::endsWithTrailer(*bytes, length))
            return std::nullopt;
        // The text itself goes back, since install decodes it again.
        return pending_;
    }
    // Appended chunks leave no mark where an image began; one ends where its trailer says.
    std::size_t length = 0;
    if (!FirmwareImage::endsWithTrailer(pending_, length))
        return std::nullopt;
    // Keeps just the last image: of 10000 pending bytes with a trailer length of 8192, the first
    // 1808 are left out.
    return std::vector<uint8_t>(pending_.end() - static_cast<std::ptrdiff_t>(length), pending_.end());
}

std::optional<Sense> SepFirmware::install(std::span<const uint8_t> received)
{
    pending_.clear();
    std::vector<uint8_t> image(received.begin(), received.end());
    if (format_ == ImageFormat::SRecord) {
        std::optional<std::vector<uint8_t>> decoded = SRecordText::decode(received);
        if (!decoded) {
            ++refusals_;
            return refusal(FirmwareImage::kBadRecords);
        }
        image = std::move(*decoded);
    }
    // Revision and activation count change only past this check, so a refused image leaves the
    // running revision in place.
    FirmwareImage::Verdict verdict = FirmwareImage::check(image);
    if (verdict.refusal != FirmwareImage::kAccepted) {
        ++refusals_;
        return refusal(verdict.refusal);
    }
    revision_ = verdict.revision;
    ++activations_;
    return std::nullopt;
}

} // namespace OstrelSim
