/*
 * Finds the enclosure processors behind a controller or in one storage enclosure, identifies them
 * and adds them below the visited device. Both Visit methods end in createDevice, which gets
 * candidates from the bus parameters when the controlling device is a storage system, and
 * otherwise lists the devices behind the SCSI path. discover identifies a candidate, drops it if
 * its box index differs, and publishes its details before the processor itself. A failed list or
 * identify becomes the visit's result; a failed version read does not.
 */
#include "operations/discovery/DiscoverSEP.h"

#include "operations/common/AttributeWriter.h"
#include "operations/discovery/DiscoverSEPFilter.h"
#include "operations/common/EnclosureDeviceIdentity.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/SEPProductId.h"
#include "operations/discovery/SEPVersionAttributes.h"
#include "operations/common/SEPProductRows.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/UniqueIdTag.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"
#include "schema/IdentifyPhysicalDevice.h"
#include "schema/SEP.h"
#include "schema/StorageEnclosure.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/ConcreteSCSIDevice.h"
#include "transport/ReadEnclosureConfigurationDiagnosticPage.h"
#include "transport/ReadEnclosureSubcomponentVersions.h"
#include "transport/ReadEnclosureSubcomponentVersions2.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace Operations {

namespace {

using SEPPtr = Common::shared_ptr<Schema::SEP>;
using IdentifyReply = Common::copy_ptr<_PHYSICAL_DRIVE_STATUS>;

// Processors outside any enclosure carry this box index.
constexpr unsigned char kNoEnclosure = 255;
// The bus reply has room for this many processor numbers; a larger count names nothing more.
constexpr int kSEPNumbers = 16;

// Pairs attribute i with the command's version i, so the order of the attribute table must match
// the command's numbering. The command must have formatted its versions first.
template <class Command>
void publishVersions(Schema::SEP &sep, const Command &command, std::span<const char *const> attributes)
{
    AttributeWriter writer(sep);
    for (std::size_t i = 0; i < attributes.size(); ++i)
        writer.text(attributes[i], command.getVersion(static_cast<int>(i)));
}

void readBufferVersions(Schema::SEP &sep)
{
    // The command works in a buffer it does not own, so the vector is declared first and outlives
    // it.
    std::vector<unsigned char> reply(ReadEnclosureSubcomponentVersions::kReplyLength);
    ReadEnclosureSubcomponentVersions versions(reply.data());
    if (!versions.execute(sep))
        return;
    versions.formatVersions();
    publishVersions(sep, versions, readBufferVersionAttributes());
}

void diagnosticPageVersions(Schema::SEP &sep)
{
    std::vector<unsigned char> configurationPage(ReadEnclosureConfigurationDiagnosticPage::kReplyLength);
    ReadEnclosureConfigurationDiagnosticPage configuration(configurationPage.data());
    if (!configuration.execute(sep))
        return;
    AttributeWriter(sep).text(ATTR_NAME_SEP_VERSION, "(1) " + configuration.getSEPVersion());
    std::vector<unsigned char> elementPage(ReadEnclosureSubcomponentVersions2::kReplyLength);
    ReadEnclosureSubcomponentVersions2 versions(elementPage.data());
    // A failure here leaves the processor version written above in place; just the subcomponent
    // versions are absent.
    if (!versions.execute(sep))
        return;
    // Formatting the element page also takes the configuration page, so that page must be read
    // first and its buffer still be alive here.
    versions.formatVersions(configurationPage.data());
    publishVersions(sep, versions, diagnosticPageVersionAttributes());
}

// The versions' commands never change the discovery's result: a processor that does not answer
// them simply has no version attributes.
void publishSubcomponentVersions(const SEPPtr &sep)
{
    if (!sep->HasAttribute(ATTR_NAME_PRODUCT_ID))
        return;
    switch (sepVersionSource(SEPProductId::normalize(sep).trim())) {
    case SEPVersionSource::ReadBuffer:
        readBufferVersions(*sep);
        return;
    case SEPVersionSource::DiagnosticPages:
        diagnosticPageVersions(*sep);
        return;
    case SEPVersionSource::None:
        return;
    }
}

// A list of processors that could not be read is not a list of none: a caller that updates them
// must learn that some may be missing.
Core::OperationReturn listFailed()
{
    return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
}

} // namespace

DiscoverSEP::DiscoverSEP() : Core::DeviceOperation(7)
{
}

Common::string DiscoverSEP::GetName()
{
    return OPERATION_DISCOVER_SEPS;
}

int DiscoverSEP::GetKind()
{
    return KIND_DISCOVER;
}

Core::FilterPtr DiscoverSEP::pFilterImpl() const
{
    return Core::FilterPtr(new DiscoverSEPFilter());
}

Core::OperationReturn DiscoverSEP::Visit(Schema::ArrayController &controller)
{
    // The controller is visited device, command path and SCSI path at once. The index 255 makes
    // discover keep processors outside any enclosure.
    return createDevice(controller, controller, controller, kNoEnclosure);
}

Core::OperationReturn DiscoverSEP::Visit(Schema::StorageEnclosure &enclosure)
{
    const EnclosureAccess access = enclosureAccess(enclosure);
    // Tested before both access pointers are dereferenced. An enclosure that cannot be reached is
    // a failure, not an enclosure without processors.
    if (access.scsi == nullptr)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    return createDevice(enclosure, *access.bmic, *access.scsi, access.boxIndex);
}

Core::OperationReturn DiscoverSEP::createDevice(Core::Device &visited, BMICDevice &bmic, ConcreteSCSIDevice &scsi,
                                                unsigned char boxIndex)
{
    Core::OperationReturn result;
    const Core::DevicePtr controlling = Schema::FindController(visited.GetSharedThis());
    if (controlling.get() != nullptr &&
        controlling->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM)) {
        SenseControllerCommand<SenseBusParametersTrait> bus(boxIndex, 0);
        if (!bus.execute(bmic))
            return listFailed();
        // Keeps the index inside the reply's array: a reported count of 20 becomes 16. A count of
        // 0 skips the loop and leaves a success.
        const int count = std::min<int>(bus.payload()->bSEPCount, kSEPNumbers);
        for (int i = 0; i < count && result.IsSuccess(); ++i) {
            const SEPPtr sep(new Schema::SEP(static_cast<unsigned short>(bus.payload()->wSEPDeviceNumbers[i])));
            result = discover(visited, controlling, bmic, sep, boxIndex);
        }
        return result;
    }
    // The lambda answers whether the listing should go on, and leaves the latest processor's
    // outcome in result.
    const bool listed = forEachDeviceBehind(scsi, EnclosureDeviceType::SEP, [&](const OSTREL_PASSTHRU_TARGET &target) {
        result = discover(visited, controlling, bmic, SEPPtr(new Schema::SEP(target)), boxIndex);
        return result.IsSuccess();
    });
    return listed ? result : listFailed();
}

Core::OperationReturn DiscoverSEP::discover(Core::Device &visited, const Core::DevicePtr &controlling, BMICDevice &bmic,
                                            const SEPPtr &sep, unsigned char boxIndex)
{
    IdentifyReply reply;
    Core::OperationReturn result =
        Schema::IdentifyPhysicalDevice(controlling, bmic, sep->GetSEPNumber(), reply, Core::UniqueIdTag::kSEP);
    // Success is tested first because the reply is read only after a successful identify. A
    // processor of another box returns a success unpublished, so the search continues: a
    // controller visit wants 255 and passes over one that reports 3.
    if (!result.IsSuccess() || reply->bBoxIndex != boxIndex)
        return result;
    publishIdentity(*sep, *reply, reply->sDriveModel + 8);
    publishActivePath(*sep, controlling, *reply);
    // Comes after the identity because the choice of version commands depends on the processor's
    // product id attribute.
    publishSubcomponentVersions(sep);
    Publish(&visited, sep);
    return result;
}

} // namespace Operations
