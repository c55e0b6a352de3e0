/*
 * Publishes what identifies a controller and its place in a redundant pair: port name, serial
 * numbers, port counts, temperatures and redundancy state. One member function works from the
 * subsystem parameters, the other from the redundant-controller parameters, and both write through
 * an AttributeWriter. Location, firmware family and SAS support are read from the controller
 * itself and decide which fields are used, so they must be known before either function runs.
 */
#include "operations/discovery/ReadArrayControllerInfo.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"

#include "schema/ArrayController.h"

#include "foundation/HexText.h"
#include "foundation/TextUtilities.h"

namespace Operations {

namespace {

bool isRemote(const Schema::ArrayController &controller)
{
    return controller.HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE);
}

bool hasFamily(const Schema::ArrayController &controller, const char *family)
{
    return controller.HasPrivateAttributeValue(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, family);
}

// Width is deduced from the array, so the length passed on cannot drift from the field's
// declaration. The second overload does the same for fields of unsigned char.
template <int Width>
Common::string fieldText(const char (&field)[Width])
{
    return Common::fromFixedField(field, Width);
}

template <int Width>
Common::string fieldText(const unsigned char (&field)[Width])
{
    return Common::fromFixedField(field, Width);
}

// The role of a controller in a redundant pair; empty when the mode names none.
const char *redundantRole(unsigned int mode, unsigned int status)
{
    const bool primary = (status & 0x04) != 0;
    // The order of the tests is the priority. A mode with either bit of 0x18 is active whatever
    // the status says. Mode 0x01 with status 0x04 gives active and with status 0x00 standby; mode
    // 0x02 gives primary or secondary in the same way.
    if ((mode & 0x18) != 0)
        return ATTR_VALUE_REDUNDANT_STATE_ACTIVE;
    if ((mode & 0x01) != 0)
        return primary ? ATTR_VALUE_REDUNDANT_STATE_ACTIVE : ATTR_VALUE_REDUNDANT_STATE_STANDBY;
    if ((mode & 0x02) != 0)
        return primary ? ATTR_VALUE_REDUNDANT_STATE_PRIMARY : ATTR_VALUE_REDUNDANT_STATE_SECONDARY;
    return "";
}

} // namespace

void ReadArrayControllerInfo::publishSubsystemInformation(Schema::ArrayController &controller,
                                                          const Common::copy_ptr<_SUBSYSTEM_PARAMETERS> &subsystem)
{
    AttributeWriter writer(controller);
    const bool sas = controller.SupportsSASFeatures();
    if (sas || isRemote(controller)) {
        // Eight bytes become sixteen hex digits with no separator, so a name of all zeros equals
        // the text compared below and is not published.
        const Common::string portName = Common::toHexString(subsystem->bPortName, 8, "");
        if (portName != "0000000000000000")
            writer.text(ATTR_NAME_WWN_PORT, portName);
    }
    writer.text(ATTR_NAME_CONTROLLER_SERIAL_NUMBER, fieldText(subsystem->sControllerSerialNumber));
    writer.text(ATTR_NAME_CONTROLLER_CACHE_SERIAL_NUMBER, fieldText(subsystem->sCacheSerialNumber));
    if (hasFamily(controller, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL)) {
        writer.privateValue(ATTR_NAME_CORVEL_HBA_FIRMWARE_REV, Common::Any(fieldText(subsystem->sHBAFirmwareRev)));
        writer.privateValue(ATTR_NAME_CORVEL_HBA_MODE_OPTION_ROM_REV,
                            Common::Any(fieldText(subsystem->sHBAModeOptionROMRev)));
    }
    // Port counts and temperatures below are published only for controllers with SAS features.
    if (!sas)
        return;
    const unsigned int internalPorts = subsystem->bInternalPortCount;
    const unsigned int externalPorts = subsystem->bExternalPortCount;
    writer.number(ATTR_NAME_PORTS_INTERNAL, internalPorts);
    writer.number(ATTR_NAME_PORTS_EXTERNAL, externalPorts);
    // The whole sum: an 8-bit sum would wrap for counts that add up to 256 or more.
    writer.number(ATTR_NAME_PORTS, internalPorts + externalPorts);
    if (hasFamily(controller, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN)) {
        writer.privateValue(ATTR_NAME_CONTROLLER_TEMPERATURE, Common::Any(subsystem->bControllerTemperature));
        writer.privateValue(ATTR_NAME_CACHE_MODULE_TEMPERATURE, Common::Any(subsystem->bCacheModuleTemperature));
        writer.privateValue(ATTR_NAME_SUPERCAP_TEMPERATURE, Common::Any(subsystem->bSupercapTemperature));
    }
}

void ReadArrayControllerInfo::publishRedundancy(Schema::ArrayController &controller,
                                                const Common::copy_ptr<_REDUNDANT_CONTROLLER_PARAMETERS> &redundancy)
{
    if (!isRemote(controller))
        return;
    AttributeWriter writer(controller);
    // The old values go first because the code below may return before writing new ones. With mode
    // 0 all three stay absent, and with no failure the redundancy state stays absent.
    writer.remove(ATTR_NAME_REDUNDANT_STATE);
    writer.remove(ATTR_NAME_REDUNDANCY_STATE);
    writer.remove(ATTR_NAME_REDUNDANCY_STATUS);
    writer.number(ATTR_NAME_IO_SLOT, redundancy->bSlotControlFlags & 0x01);
    writer.flag({ATTR_NAME_SUPPORTS_DISABLE_OTHER_CONTROLLER, ATTR_VALUE_SUPPORTS_DISABLE_OTHER_CONTROLLER_TRUE,
                 ATTR_VALUE_SUPPORTS_DISABLE_OTHER_CONTROLLER_FALSE},
                (redundancy->bSupportedControllerModes & 0x04) != 0);
    const unsigned int mode = redundancy->bCurrentControllerMode;
    if (mode == 0)
        return;
    // A non-zero mode without any of the bits 0x01, 0x02, 0x08 and 0x10, such as 0x04, passes an
    // empty text here.
    writer.text(ATTR_NAME_REDUNDANT_STATE, redundantRole(mode, redundancy->bControllerStatus));
    const unsigned char failure = redundancy->bRedundantFailureReason;
    if (failure == 0) {
        writer.text(ATTR_NAME_REDUNDANCY_STATUS, ATTR_VALUE_REDUNDANCY_STATUS_OK);
        return;
    }
    // A non-zero failure reason marks the whole controller as failed, besides publishing the
    // decoded reason and the failed status.
    controller.SetFailed(ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_REDUNDANCY_PROBLEM);
    writer.text(ATTR_NAME_REDUNDANCY_STATE, Schema::ArrayController::DecodeRedundancyState(failure));
    writer.text(ATTR_NAME_REDUNDANCY_STATUS, ATTR_VALUE_REDUNDANCY_STATUS_FAILED);
}

} // namespace Operations
