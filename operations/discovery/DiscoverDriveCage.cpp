/*
 * Probes each port and box connection of a storage enclosure and adds a drive cage for each one
 * that answers. The controller is looked up first, because whether it passes the SAS filter
 * decides where the bay count comes from: a field of the reply or a character of the product id.
 * Failed probes do not end the loop; they are gathered into one flag that is recorded on the
 * enclosure at the end.
 */
#include "operations/discovery/DiscoverDriveCage.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/UnreadValueMark.h"
#include "operations/discovery/FilterSASControllerFeatures.h"

#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "foundation/TextUtilities.h"
#include "schema/DriveCage.h"
#include "schema/FindController.h"
#include "schema/StorageEnclosure.h"

#include <optional>

namespace Operations {

namespace {

// These positions count from 0, so the bay digit is the twelfth character of the product id.
constexpr int kBayCountPosition = 11;
constexpr int kDuplexMarkPosition = 14;
constexpr int kDuplexHalfPosition = 15;

// The width is deduced from the array itself, so the read limit cannot drift from the field's
// declared size.
template <std::size_t Width>
Common::string textOf(const char (&field)[Width])
{
    return Common::fromFixedField(field, Width);
}

// The bay count that a cage's product id carries as one hex digit; only a digit or an upper-case
// letter counts, since any other character would give a count below 0 or past the 36 a digit can
// name.
std::optional<unsigned> baysFromProductId(const Common::string &product)
{
    // A text of 11 characters ends at index 10, so at least 12 are needed before the digit may be
    // read.
    if (product.size() <= kBayCountPosition)
        return std::nullopt;
    const char digit = product[kBayCountPosition];
    if (digit >= '0' && digit <= '9')
        return static_cast<unsigned>(digit - '0');
    if (digit >= 'A' && digit <= 'Z')
        return static_cast<unsigned>(digit - 55);
    return std::nullopt;
}

// Null means that no half is to be published: the text is shorter than 16 characters, has no 'D'
// at index 14, or has neither 'B' nor 'T' at index 15. "DT" at those two places gives the top
// half.
const char *duplexLocation(const Common::string &product)
{
    if (product.size() <= kDuplexHalfPosition || product[kDuplexMarkPosition] != 'D')
        return nullptr;
    if (product[kDuplexHalfPosition] == 'B')
        return ATTR_VALUE_DUPLEX_LOCATION_BOTTOM;
    if (product[kDuplexHalfPosition] == 'T')
        return ATTR_VALUE_DUPLEX_LOCATION_TOP;
    return nullptr;
}

void publishGeometry(AttributeWriter &writer, const _SENSE_BUS_PARAMETERS &reply, bool sas)
{
    // The early return also keeps the duplex half from being published on a SAS controller, since
    // only the product id route below looks for it.
    if (sas) {
        writer.number(ATTR_NAME_DRIVE_BAYS, reply.bBayCount);
        return;
    }
    const Common::string product = textOf(reply.boxInquiryData.sProductID);
    // An empty result leaves the attribute unset, which differs from a digit '0', published as 0
    // bays.
    if (const std::optional<unsigned> bays = baysFromProductId(product))
        writer.number(ATTR_NAME_DRIVE_BAYS, *bays);
    if (const char *location = duplexLocation(product))
        writer.text(ATTR_NAME_DUPLEX_LOCATION, location);
}

} // namespace

DiscoverDriveCage::DiscoverDriveCage() : Core::DeviceOperation(7)
{
}

Common::string DiscoverDriveCage::GetName()
{
    return OPERATION_DISCOVER_DRIVE_CAGES;
}

int DiscoverDriveCage::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverDriveCage::Visit(Schema::StorageEnclosure &enclosure)
{
    const Core::DevicePtr controller = Schema::FindController(enclosure.GetSharedThis());
    // With no controller found, the test short-circuits before the filter is applied, and the
    // cages take the product id route.
    const bool sas = controller.get() != nullptr && FilterSASControllerFeatures().Apply(controller).IsAvailable();
    const Schema::StorageEnclosure::ConnectionList connections = enclosure.GetConnections();
    bool unread = false;
    for (const Schema::StorageEnclosure::Connection &connection : connections) {
        const unsigned char port = connection.first;
        const unsigned char box = connection.second;
        // The box goes into the second byte and the port into the lowest: box 2 on port 1 gives
        // 0x0201. The shift binds tighter than the OR, so no further parentheses are needed.
        SenseControllerCommand<SenseBusParametersTrait> sense(static_cast<uint32_t>(box) << 8 | port, 0);
        if (!sense.execute(enclosure)) {
            unread = true;
            continue;
        }
        // The reply belongs to this turn's command object, so the reference must not be kept
        // beyond the loop body.
        const _SENSE_BUS_PARAMETERS &reply = *sense.payload();
        Core::DevicePtr cage(
            new Schema::DriveCage(port, box, textOf(reply.sPhysicalPort), BusMap(enclosure, sense.payload())));
        AttributeWriter writer(*cage);
        writer.text(ATTR_NAME_PRODUCT_ID, textOf(reply.boxInquiryData.sProductID));
        writer.text(ATTR_NAME_VENDOR_ID, textOf(reply.boxInquiryData.sVendorID));
        writer.text(ATTR_NAME_FIRMWARE_REVISION, textOf(reply.boxInquiryData.sProductRevision));
        publishGeometry(writer, reply, sas);
        writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
        enclosure.AddChildDevice(cage);
    }
    // Each connection answered at the enclosure scan: one that does not answer now hides a cage.
    UnreadValueMark::Record(enclosure, UnreadValueMark::kDriveCages, unread);
    return Core::OperationReturn();
}

} // namespace Operations
