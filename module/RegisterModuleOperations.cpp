/*
 * Makes the module's operations, its library event source and a few status texts known to the core
 * tables. The operation pairs come from a separate row table, while the status rows are written
 * out here.
 */
#include "module/RegisterModuleOperations.h"

#include "module/EventSourceOstrelHub.h"
#include "module/ModuleOperationTable.h"

#include "core/EventSourceTable.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "transport/SCSIStatus.h"

namespace Core {

namespace {

// The tables match any command status with 0x00FF, as every registration of status rows means it.
constexpr uint16_t ANY_COMMAND_STATUS = 0x00FF;
constexpr uint8_t ANY = 0xFF;
constexpr uint8_t CHECK_CONDITION = 2;
constexpr uint8_t ILLEGAL_REQUEST = 5;

void addStatusTexts()
{
    // A check condition with sense key 5 and additional sense code 0x24 gets the text for an
    // invalid field in the CDB; the 0x26 row differs only in blaming the parameter list.
    SCSIStatus::addStatusRow(ANY_COMMAND_STATUS, CHECK_CONDITION, ILLEGAL_REQUEST, 0x24, ANY,
                             ATTR_VALUE_STATUS_INVALID_FIELD_IN_CDB);
    SCSIStatus::addStatusRow(ANY_COMMAND_STATUS, CHECK_CONDITION, ILLEGAL_REQUEST, 0x26, ANY,
                             ATTR_VALUE_STATUS_INVALID_FIELD_IN_PARAMETER_LIST);
    // These two rows are keyed by a single error number instead of SCSI status and sense data, so
    // they go into a different table.
    SCSIStatus::addErrorRow(0x8000000D, ATTR_VALUE_STATUS_LOW_LEVEL_BUFFER_OVERRUN);
    SCSIStatus::addErrorRow(0x8000000C, ATTR_VALUE_STATUS_LOW_LEVEL_BUFFER_UNDERRUN);
}

} // namespace

void registerModuleOperations()
{
    registerEventSource(EVENT_SOURCE_OSTREL_HUB, new EventSourceCreator<EventSourceOstrelHub>());
    registerOperationRows(moduleOperationRows());
    addStatusTexts();
}

} // namespace Core
