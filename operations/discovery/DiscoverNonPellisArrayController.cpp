/*
 * Walks the library's list of other controllers and publishes the wanted ones below the root.
 * Visit passes over records not flagged as present; createDevice drops USB devices, builds the
 * controller with a key from identityKey, fills in its attributes and only then publishes it.
 * Description and device name come from fixed 80-byte record fields, read through fieldText.
 */
#include "operations/discovery/DiscoverNonPellisArrayController.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/LibraryRecordIterator.h"
#include "operations/common/OperationVocabulary.h"

#include "schema/ModRoot.h"
#include "schema/NonPellisArrayController.h"
#include "schema/OstrelDeviceRecord.h"

#include "foundation/TextUtilities.h"

#include <cstdint>
#include <cstdio>

namespace Operations {

namespace {

// Taking the array by reference keeps its length in the type; with a plain pointer parameter,
// sizeof would give the size of the pointer.
Common::string fieldText(const char (&field)[80])
{
    return Common::fromFixedField(field, sizeof field);
}

bool isUsb(const OSTREL_CONTROLLER_INFO &info)
{
    // Either text may carry the mark, and raising both to upper case makes the search ignore case.
    return fieldText(info.description).toUpper().find("USB", 0) != -1 ||
           fieldText(info.deviceName).toUpper().find("USB", 0) != -1;
}

// The PCI location when the library knows one, else the handle in at least eight hex digits:
// its full width, since handles do not fit 32 bits.
Common::string identityKey(const OSTREL_CONTROLLER_INFO &info, void *handle)
{
    // Sixteen hex digits of a 64-bit handle and the terminator fill the buffer exactly. Bus 3,
    // device 0, function 1 gives "030001"; a handle of 0x1A2B with no location gives "00001A2B".
    char key[17];
    if (info.pciBus != 0 || info.pciDevice != 0 || info.pciFunction != 0)
        std::snprintf(key, sizeof key, "%02X%02X%02X", info.pciBus, info.pciDevice, info.pciFunction);
    else
        std::snprintf(key, sizeof key, "%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
    return key;
}

void publishText(AttributeWriter &writer, const char *name, const char (&field)[80])
{
    const Common::string text = fieldText(field).trim();
    // A field that holds this placeholder writes no attribute, so the placeholder is not shown as
    // a name.
    if (text != "<empty>")
        writer.text(name, text);
}

} // namespace

DiscoverNonPellisArrayController::DiscoverNonPellisArrayController() : Core::DeviceOperation(7)
{
}

Common::string DiscoverNonPellisArrayController::GetName()
{
    return OPERATION_DISCOVER_NON_PELLISARRAY_CONTROLLERS;
}

int DiscoverNonPellisArrayController::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverNonPellisArrayController::Visit(Schema::ModRoot &root)
{
    const LibraryRecordIterator<OSTREL_CONTROLLER_INFO> others(OSTREL_CLASS_OTHER_CONTROLLERS,
                                                               OSTREL_CLASS_OTHER_CONTROLLER, OSTREL_INFO_CONTROLLER);
    for (void *handle : others) {
        const OSTREL_CONTROLLER_INFO info = others.getRecord(handle);
        if (info.presentFlag != 0)
            createDevice(root, info, handle);
    }
    return Core::OperationReturn();
}

void DiscoverNonPellisArrayController::createDevice(Schema::ModRoot &root, const OSTREL_CONTROLLER_INFO &info,
                                                    void *handle)
{
    if (isUsb(info))
        return;
    OstrelDeviceRecord record;
    record.handle = handle;
    const Core::DevicePtr controller(new Schema::NonPellisArrayController(record, identityKey(info, handle)));
    AttributeWriter writer(*controller);
    publishText(writer, ATTR_NAME_CONTROLLER_DESCRIPTION, info.description);
    publishText(writer, ATTR_NAME_CONTROLLER_DEVICE_NAME, info.deviceName);
    // The location is written even when all three numbers are zero and the key came from the
    // handle.
    writer.number(ATTR_NAME_PCI_BUS, info.pciBus);
    writer.number(ATTR_NAME_PCI_DEVICE, info.pciDevice);
    writer.number(ATTR_NAME_PCI_FUNCTION, info.pciFunction);
    if (info.boardId != 0)
        writer.number(ATTR_NAME_SUBSYSTEM_ID, info.boardId);
    Publish(&root, controller);
}

} // namespace Operations
