#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace OstrelSim {

// The firmware of a simulated SEP: the revision it runs and the image that WRITE BUFFER is
// assembling. Download modes 0x05 and 0x07 install the image once it is complete; mode 0x0E only
// places it, and mode 0x0F installs it then. Binary products place each transfer at its buffer
// offset (mode 0x07 appends); S-record products append the text. A file's first transfer (offset
// 0 for binary, an S0 header for S-record text) starts a new image. An image that breaks the
// convention of FirmwareImage is refused with CHECK CONDITION, ILLEGAL REQUEST, ASC 0x2C and the
// reason as INFORMATION, and the running revision stays. Safe to use from several threads.
class SepFirmware {
public:
    SepFirmware(std::string revision, ImageFormat format) : format_(format), revision_(std::move(revision)) {}

    std::string revision() const;
    void setRevision(std::string revision);
    SepState state() const;

    // One download transfer; a refusal comes back as the sense to answer with.
    std::optional<Sense> download(uint8_t mode, uint32_t offset, std::span<const uint8_t> data);
    std::optional<Sense> activate();

private:
    std::optional<Sense> append(uint32_t offset, std::span<const uint8_t> data);
    std::optional<Sense> place(uint32_t offset, std::span<const uint8_t> data);
    // The image that the received bytes hold, when they hold a complete one.
    std::optional<std::vector<uint8_t>> completeImage() const;
    std::optional<Sense> install(std::span<const uint8_t> received);

    const ImageFormat format_;
    mutable std::mutex mutex_;
    std::string revision_;
    std::vector<uint8_t> pending_;
    uint32_t activations_ = 0;
    uint32_t refusals_ = 0;
};

} // namespace OstrelSim
