/*
 * Builds a text key for a local controller by trying its sources in order and stopping at the
 * first that gives a text. Each helper returns an empty string when its source has nothing usable,
 * and that is what sends localControllerIdentityKey on to the next one.
 */
#include "operations/discovery/ControllerIdentityKey.h"

#include "operations/discovery/HostLocation.h"

#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"

#include <cstdint>

namespace {

Common::string serialNumberKey(const _SUBSYSTEM_PARAMETERS *subsystem)
{
    if (subsystem == nullptr)
        return Common::string();
    // Trimming comes before the test for empty, so a field of blanks counts as no serial number
    // and the cache's is tried.
    const Common::string controllerSerial =
        Common::fromFixedField(subsystem->sControllerSerialNumber, sizeof subsystem->sControllerSerialNumber).trim();
    if (!controllerSerial.empty())
        return controllerSerial;
    return Common::fromFixedField(subsystem->sCacheSerialNumber, sizeof subsystem->sCacheSerialNumber).trim();
}

Common::string locationKey(const OSTREL_HOST_DEVICE_INFO &info)
{
    Common::string key;
    // Slot 255 counts as no slot here: the key stays empty and pciKey gets its turn. Slot 3 gives
    // "slot_3".
    if (info.locationKind == 1 && info.slot != 255)
        key = "slot_" + Common::toString(static_cast<unsigned short>(info.slot));
    else if (info.locationKind == 0)
        key = "slot_" + Common::toString(static_cast<unsigned short>(info.slot)) + "_" +
              Common::toString(static_cast<unsigned short>(info.cabinet)) + "_" +
              Common::toString(static_cast<unsigned short>(info.cell)) + "_" +
              Common::toString(static_cast<unsigned short>(info.ioCabinet)) + "_" +
              Common::toString(static_cast<unsigned short>(info.ioBay)) + "_" +
              Common::toString(static_cast<unsigned short>(info.ioChassis));
    if (!key.empty() && Operations::isSlotSuffixBoard(Operations::boardIdOf(info)))
        key += "b";
    return key;
}

Common::string pciKey(const OSTREL_HOST_DEVICE_INFO &info)
{
    Common::string key;
    if (info.busType != 2)
        return key;
    // Cut to 16 bits, a domain of -1 also reads as 65535 and is left out.
    const uint16_t domain = static_cast<uint16_t>(info.pciDomain);
    if (domain != 65535)
        key += Common::toString(static_cast<unsigned short>(domain)) + "_";
    if (info.pciBus != 255)
        key += Common::toString(static_cast<unsigned char>(info.pciBus)) + "_";
    if (info.pciDevice != 255)
        key += Common::toString(static_cast<unsigned char>(info.pciDevice)) + "_";
    // The earlier parts bring their own underscore, so a key without a function ends in one.
    if (info.pciFunction != 255)
        key += Common::toString(static_cast<unsigned char>(info.pciFunction));
    return key;
}

} // namespace

Common::string localControllerIdentityKey(void *handle, const OSTREL_HOST_DEVICE_INFO &info,
                                          const _SUBSYSTEM_PARAMETERS *subsystem)
{
    Common::string key = serialNumberKey(subsystem);
    if (key.empty())
        key = locationKey(info);
    if (key.empty())
        key = pciKey(info);
    // Even a null handle gives a text, so the result is never empty.
    if (key.empty())
        key = Common::toString(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
    return key;
}
