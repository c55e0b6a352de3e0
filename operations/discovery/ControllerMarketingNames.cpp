/*
 * Maps a controller's code name to the product name shown for it. The rows are handed once to a
 * static TextTable, and each call looks up the controller's ATTR_NAME_CONTROLLER_NAME there. When
 * no row fits, the location attribute chooses between two general names. Nothing is written to the
 * controller, so a new product needs only a new row and a new row count.
 */
#include "operations/discovery/ControllerMarketingNames.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/TextTable.h"

#include <iterator>

namespace Operations {

namespace {

// Two code names share "Pellis Array xxx", and BRIXOL is named by its code name itself.
const TextTable::Row controllerRows[] = {
    {ATTR_VALUE_CONTROLLER_NAME_VEXMOR, "Pellis Array W725"},
    {ATTR_VALUE_CONTROLLER_NAME_OSSA_TREL, "Pellis Array 472"},
    {ATTR_VALUE_CONTROLLER_NAME_ZANDLE, "Pellis Array 3i"},
    {ATTR_VALUE_CONTROLLER_NAME_KOLVISH, "Pellis Array J180"},
    {ATTR_VALUE_CONTROLLER_NAME_THERRIX, "Pellis Array W925m"},
    {ATTR_VALUE_CONTROLLER_NAME_MORVANE, "Tarvex 1470m"},
    {ATTR_VALUE_CONTROLLER_NAME_QUELLOR, "Pellis Array W725i"},
    {ATTR_VALUE_CONTROLLER_NAME_DRAVITH, "Pellis Array 4715 EM"},
    {ATTR_VALUE_CONTROLLER_NAME_YELBOCK, "Pellis Array W919m"},
    {ATTR_VALUE_CONTROLLER_NAME_QUEN_DARO, "Pellis Array 471"},
    {ATTR_VALUE_CONTROLLER_NAME_PRUVEL, "Pellis Array W727"},
    {ATTR_VALUE_CONTROLLER_NAME_OSKVAR, "Pellis Array 4722"},
    {ATTR_VALUE_CONTROLLER_NAME_TOBRENN, "Pellis Array 317"},
    {ATTR_VALUE_CONTROLLER_NAME_GENERIC, "Unknown Pellis Array"},
    {ATTR_VALUE_CONTROLLER_NAME_JEXEN, "Pellis Array 4i"},
    {ATTR_VALUE_CONTROLLER_NAME_ICH10R_AHCI_SOFTWARE_RAID, "Quarn ICH10R/AHCI Software RAID"},
    {ATTR_VALUE_CONTROLLER_NAME_VORLU, "Pellis Array W705i"},
    {ATTR_VALUE_CONTROLLER_NAME_HALQUIN, "Qev315 G2"},
    {ATTR_VALUE_CONTROLLER_NAME_STROVAN, "Pellis Array 4715"},
    {ATTR_VALUE_CONTROLLER_NAME_NIMBREL, "Pellis Array W918m"},
    {ATTR_VALUE_CONTROLLER_NAME_TAV_VESSA, "Qev14"},
    {ATTR_VALUE_CONTROLLER_NAME_ZIRN_K, "Pellis Array xxx"},
    {ATTR_VALUE_CONTROLLER_NAME_TAZZIK, "Pellis Array W716i"},
    {ATTR_VALUE_CONTROLLER_NAME_FENZOR, "Pellis Array 3100"},
    {ATTR_VALUE_CONTROLLER_NAME_GAVROL, "Pellis Array xxx"},
    {ATTR_VALUE_CONTROLLER_NAME_WENDRIX, "Pellis Array 3112"},
    {ATTR_VALUE_CONTROLLER_NAME_LURVIK, "Pellis Array W716"},
    {ATTR_VALUE_CONTROLLER_NAME_CRASSEL, "Pellis Array W327i"},
    {ATTR_VALUE_CONTROLLER_NAME_SOBREK, "Pellis Array W964"},
    {ATTR_VALUE_CONTROLLER_NAME_ULTHANE, "Pellis Array W850"},
    {ATTR_VALUE_CONTROLLER_NAME_JAVRIN, "Pellis Array W338"},
    {ATTR_VALUE_CONTROLLER_NAME_KELDO, "Pellis Array J150i"},
    {ATTR_VALUE_CONTROLLER_NAME_KALT_VIMO, "Qev1285i"},
    {ATTR_VALUE_CONTROLLER_NAME_YARVO_T, "Pellis Array W960"},
    {ATTR_VALUE_CONTROLLER_NAME_PIRROW, "Pellis Array W718"},
    {ATTR_VALUE_CONTROLLER_NAME_TEVNAL, "Pellis Array W968"},
    {ATTR_VALUE_CONTROLLER_NAME_BRIXOL, "Brixol"},
    {ATTR_VALUE_CONTROLLER_NAME_QUORREL, "Pellis Array W705"},
    {ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS, "Qev2410s"},
    {ATTR_VALUE_CONTROLLER_NAME_YONDRA, "Pellis Array J150"},
    {ATTR_VALUE_CONTROLLER_NAME_HESK_DOVAN, "Pellis Array W906m"},
    {ATTR_VALUE_CONTROLLER_NAME_MELQUAR, "Pellis Array N45i SATA RAID"},
    {ATTR_VALUE_CONTROLLER_NAME_ROSTIV, "Pellis Array N71i"},
    {ATTR_VALUE_CONTROLLER_NAME_DOLVANE_CL, "Qev315"},
    {ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL, "Qev1240"},
    {ATTR_VALUE_CONTROLLER_NAME_ZIBBET, "Pellis Array W316"},
    {ATTR_VALUE_CONTROLLER_NAME_CORVEL_LSI, "Pellis Array N63i RAID"},
    {ATTR_VALUE_CONTROLLER_NAME_CORVEL_AHCI, "Pellis Array N47i SATA RAID"},
};

// Must change together with the rows: one lost or added by accident stops the build. Only the
// count is checked, so a code name entered twice in place of another would pass.
static_assert(std::size(controllerRows) == 48);

} // namespace

Common::string getControllerMarketingName(const Core::AttributeSource &controller)
{
    // Built on the first call and kept for the life of the program; C++ makes this first
    // initialization thread-safe. The rows it is given are a namespace-level array that lives as
    // long.
    static TextTable controllerMarketingNames(controllerRows);
    // Only this one location value counts as remote; any other takes the "Pellis Array" fallback.
    const bool remote = controller.HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE);
    // The fallback is for code names without a row. The generic controller has a row, so it reads
    // "Unknown Pellis Array" wherever it is found, while an unlisted name gives "Qev Array" on a
    // remote controller and "Pellis Array" on a local one.
    return controllerMarketingNames.textFor(controller, ATTR_NAME_CONTROLLER_NAME,
                                            remote ? "Qev Array" : "Pellis Array");
}

} // namespace Operations
