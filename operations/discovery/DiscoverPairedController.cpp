/*
 * Reads the redundancy parameters of an array controller and, if it belongs to a pair, publishes a
 * device for the partner below it. The status byte drives the result: one bit says that a pair
 * exists, a second that it works. A working pair yields the partner's serial number and a paired
 * status, a broken one the status that failureStatus picks from the reason code.
 */
#include "operations/discovery/DiscoverPairedController.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/FilterIsPairableController.h"
#include "operations/common/OperationVocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "schema/ArrayController.h"
#include "schema/PairedController.h"

#include "foundation/TextUtilities.h"

#include <iterator>

namespace Operations {

namespace {

constexpr uint8_t kInPair = 0x08;
// Holds kInPair and the bit 0x02, so the whole mask must match: 0x08 is a pair that does not work,
// 0x0A one that does, and 0x02 alone counts as no pair.
constexpr uint8_t kPairWorks = 0x0A;

// Indexed by the redundant failure reason; any other reason is unknown.
const char *const failureStatuses[] = {
    ATTR_VALUE_PAIRING_STATUS_FAIL_UNKNOWN_REASON,    ATTR_VALUE_PAIRING_STATUS_FAIL_NOT_INSTALLED,
    ATTR_VALUE_PAIRING_STATUS_FAIL_MODEL_MISMATCH,    ATTR_VALUE_PAIRING_STATUS_FAIL_ICL_NOT_ESTABLISHED,
    ATTR_VALUE_PAIRING_STATUS_FAIL_FIRMWARE_MISMATCH,
};

const char *failureStatus(uint8_t reason)
{
    // Reason 2 gives the model mismatch; 5 lies past the table's five entries and gives the
    // unknown reason.
    return reason < std::size(failureStatuses) ? failureStatuses[reason]
                                               : ATTR_VALUE_PAIRING_STATUS_FAIL_UNKNOWN_REASON;
}

} // namespace

DiscoverPairedController::DiscoverPairedController() : Core::DeviceOperation(7)
{
}

Common::string DiscoverPairedController::GetName()
{
    return OPERATION_DISCOVER_PAIRED_CONTROLLERS;
}

int DiscoverPairedController::GetKind()
{
    return KIND_DISCOVER;
}

Core::FilterPtr DiscoverPairedController::pFilterImpl() const
{
    return Core::FilterPtr(new FilterIsPairableController());
}

Core::OperationReturn DiscoverPairedController::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result;
    SenseControllerCommand<SenseRedundantParameterTrait> redundancy(0, 0);
    // A failed command ends the visit with the result handed to runBmicCommand, and nothing is
    // published.
    if (!runBmicCommand(redundancy, &controller, result))
        return result;
    const _REDUNDANT_CONTROLLER_PARAMETERS &reply = *redundancy.payload();
    // Not being in a pair is no error: the command's result goes back and no partner appears.
    if ((reply.bControllerStatus & kInPair) == 0)
        return result;
    const Common::shared_ptr<Schema::PairedController> partner(new Schema::PairedController());
    AttributeWriter writer(*partner);
    if ((reply.bControllerStatus & kPairWorks) == kPairWorks) {
        writer.text(
            ATTR_NAME_PAIRED_CONTROLLER_SERIAL_NUMBER,
            Common::fromFixedField(reply.sLinkedControllerIdentifier, sizeof reply.sLinkedControllerIdentifier));
        writer.text(ATTR_NAME_PAIRING_STATUS, ATTR_VALUE_PAIRING_STATUS_PAIRED);
    } else {
        writer.text(ATTR_NAME_PAIRING_STATUS, failureStatus(reply.bRedundantFailureReason));
    }
    Publish(&controller, partner);
    return result;
}

} // namespace Operations
