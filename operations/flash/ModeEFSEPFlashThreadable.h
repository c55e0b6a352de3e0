#pragma once

#include "operations/flash/SEPFlashThreadable.h"

#include "commands/payloads/PhysicalDriveStatus.h"

#include <array>

class BMICDevice;
class ConcreteSCSIDevice;

// Flashes a processor that takes its image with WRITE BUFFER mode 0x0E and activates it with mode
// 0x0F (its reset), then looks for it again behind its controller. The constructor identifies the
// processor first (WWID, port and box, active path, and for one product the running revision), as
// the processor may come back from its reset with another WWID or at another path. A device flash
// error still leads to the reset and the search; the result then keeps the flash's outcome, and a
// processor not found again sets bit 31 of ATTR_NAME_ADDITIONAL_STATUS.
class ModeEFSEPFlashThreadable : public SEPFlashThreadable {
public:
    ModeEFSEPFlashThreadable(const Core::DevicePtr &sep, const Common::string &productId, const unsigned char *image,
                             uint32_t imageSize);
    ~ModeEFSEPFlashThreadable() override;

    void operator()() override;
    void reset() override;
    using SEPFlashThreadable::rediscover;
    void rediscover(SEPRescanTable &rescan) override;

private:
    using WWID = std::array<unsigned char, 8>;

    void learn(const _PHYSICAL_DRIVE_STATUS &reply, const Core::DevicePtr &controller);
    bool resetApplies() const;
    bool findAgain(SEPRescanTable &rescan, const Core::DevicePtr &controller, BMICDevice &bmic,
                   ConcreteSCSIDevice &scsi) const;
    bool isThisProcessor(const _PHYSICAL_DRIVE_STATUS &reply) const;
    bool sameWWIDOverReset(const WWID &found) const;
    bool samePath(const _PHYSICAL_DRIVE_STATUS &reply) const;
    void reportNotFound();

    WWID wwid{};
    float firmwareRevision = 0;
    Common::string port;
    unsigned char box = 0;
    Common::string activePathPort;
    unsigned char activePathBox = 0;
};
