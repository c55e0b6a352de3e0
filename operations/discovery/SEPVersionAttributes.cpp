/*
 * Holds two constant tables that map a subcomponent's place in an enclosure reply to the attribute
 * that receives its version. Each transport reader has its own numbering, so the tables are
 * separate and the caller must take the one that belongs to the reader it used.
 */
#include "operations/discovery/SEPVersionAttributes.h"

#include "operations/common/SEPVocabulary.h"

#include "transport/ReadEnclosureSubcomponentVersions.h"
#include "transport/ReadEnclosureSubcomponentVersions2.h"

#include <iterator>

namespace {

// The index is the descriptor kind, so the order is part of the contract: kind 0 is the SEP
// version and kind 6 the power supply version, which sits at position 3 in the other table.
const char *const byKind[] = {
    ATTR_NAME_SEP_VERSION,
    ATTR_NAME_BPM_VERSION,
    ATTR_NAME_FCM_VERSION,
    ATTR_NAME_HMM_VERSION,
    ATTR_NAME_7_SEGMENT_LED_DISPLAY_VERSION,
    ATTR_NAME_ISMIC_VERSION,
    ATTR_NAME_POWER_SUPPLY_VERSION,
};

// The page-7 reader fills only positions 3 to 6, 10, 12, 16, 18 and 19; the others stay empty
// and are never published.
const char *const byPosition[] = {
    ATTR_NAME_DRIVE_BAY_VERSION,
    ATTR_NAME_DRIVE_BAY_CONNECTOR_VERSION,
    ATTR_NAME_ENCLOSURE_VERSION,
    ATTR_NAME_POWER_SUPPLY_VERSION,
    ATTR_NAME_FAN_MODULE_1_VERSION,
    ATTR_NAME_FAN_MODULE_2_VERSION,
    ATTR_NAME_PORT_A_ENCLOSURE_LINK_MODULE_VERSION,
    ATTR_NAME_PORT_A1_SAS_EXTERNAL_CONNECTOR_VERSION,
    ATTR_NAME_PORT_A2_SAS_EXTERNAL_CONNECTOR_VERSION,
    ATTR_NAME_PORT_A_SAS_EXPANDER_VERSION,
    ATTR_NAME_PORT_A_ALPHANUMERIC_DISPLAY_VERSION,
    ATTR_NAME_PORT_A_TEMPERATURE_SENSOR_VERSION,
    ATTR_NAME_PORT_B_ENCLOSURE_LINK_MODULE_VERSION,
    ATTR_NAME_PORT_B1_SAS_EXTERNAL_CONNECTOR_VERSION,
    ATTR_NAME_PORT_B2_SAS_EXTERNAL_CONNECTOR_VERSION,
    ATTR_NAME_PORT_B_SAS_EXPANDER_VERSION,
    ATTR_NAME_PORT_B_ALPHANUMERIC_DISPLAY_VERSION,
    ATTR_NAME_PORT_B_TEMPERATURE_SENSOR_VERSION,
    ATTR_NAME_MIDPLANE_LOGIC_VERSION,
    ATTR_NAME_LED_CONTROL_PSOC_VERSION,
    ATTR_NAME_MIDPLANE_TEMPERATURE_SENSOR_VERSION,
    ATTR_NAME_POWER_CONVERTER_BOX_VERSION,
};

// A reader that gains or loses an entry stops the build here, before an index could run past its
// table. The checks cover length only, not order.
static_assert(std::size(byKind) == ReadEnclosureSubcomponentVersions::kKinds);
static_assert(std::size(byPosition) == ReadEnclosureSubcomponentVersions2::kPositions);

} // namespace

// The span points into static storage, so it stays valid after the call.
std::span<const char *const> readBufferVersionAttributes()
{
    return byKind;
}

std::span<const char *const> diagnosticPageVersionAttributes()
{
    return byPosition;
}
