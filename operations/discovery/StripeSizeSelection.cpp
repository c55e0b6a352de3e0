/*
 * Chooses a controller's default stripe sizes and size limits from an ordered table. Each row
 * tests either the code name or the firmware family, and the first match is laid over the initial
 * values of StripeSelection; later rows are not consulted.
 */
#include "operations/discovery/StripeSizeSelection.h"

#include "operations/common/ControllerVocabulary.h"

namespace Operations {

namespace {

// Says which of the two texts a row is compared with.
enum class Test { Name, Family };

// A null default keeps the initial value.
struct Row {
    Test test;
    const char *value;
    // Same order as StripeDefault, whose enumerators index the resulting array.
    std::array<const char *, 7> defaults; // RAID 0, 1, 10, 5, 6, 50, 60
    bool wideParity;
    bool wideDualParity;
    bool largeMirrorMaximum;
};

constexpr const char *keep = nullptr;

// Order decides when both name and family match. HALQUIN precedes the families and wins over them,
// but a controller named ZIRN_K with family KESTRIN takes the KESTRIN row and gets 512 throughout.
// The BRIXOL row keeps every default, yet still sets both wide flags and stops a family row from
// applying.
const Row rows[] = {
    {Test::Name, ATTR_VALUE_CONTROLLER_NAME_TAV_VESSA, {keep, keep, keep, "256", "256", keep, keep}, true, true, false},
    {Test::Name, ATTR_VALUE_CONTROLLER_NAME_HALQUIN, {keep, keep, keep, "128", keep, keep, keep}, true, true, false},
    {Test::Name, ATTR_VALUE_CONTROLLER_NAME_BRIXOL, {keep, keep, keep, keep, keep, keep, keep}, true, true, false},
    {Test::Name, ATTR_VALUE_CONTROLLER_NAME_MELQUAR, {keep, keep, keep, "128", keep, keep, keep}, true, true, false},
    {Test::Family,
     ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL,
     {"512", "512", "512", "128", "128", keep, keep},
     true,
     true,
     false},
    {Test::Family,
     ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRIVVEN,
     {"512", "512", "512", "512", "512", "512", "512"},
     true,
     true,
     false},
    {Test::Family,
     ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN,
     {"512", "512", "512", "512", "512", "512", "512"},
     true,
     true,
     true},
    {Test::Family,
     ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VANDREL,
     {keep, keep, keep, "128", keep, keep, keep},
     true,
     true,
     false},
    {Test::Family,
     ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV_MOVRICK,
     {keep, keep, keep, "128", keep, keep, keep},
     true,
     true,
     false},
    {Test::Family,
     ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OLVRIC,
     {keep, keep, keep, "128", keep, keep, keep},
     true,
     true,
     false},
    {Test::Name, ATTR_VALUE_CONTROLLER_NAME_ZIRN_K, {keep, keep, keep, "128", keep, keep, keep}, true, true, false},
    {Test::Name, ATTR_VALUE_CONTROLLER_NAME_ULTHANE, {keep, keep, keep, "128", keep, keep, keep}, true, true, false},
    {Test::Name, ATTR_VALUE_CONTROLLER_NAME_OSKVAR, {keep, keep, keep, "128", keep, keep, keep}, true, false, false},
    {Test::Name, ATTR_VALUE_CONTROLLER_NAME_JEXEN, {keep, keep, keep, "128", keep, keep, keep}, true, false, false},
    {Test::Name, ATTR_VALUE_CONTROLLER_NAME_DRAVITH, {keep, keep, keep, "128", keep, keep, keep}, true, false, false},
    {Test::Name, ATTR_VALUE_CONTROLLER_NAME_STROVAN, {keep, keep, keep, "128", keep, keep, keep}, true, false, false},
    {Test::Name,
     ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL,
     {keep, keep, keep, "128", "128", keep, keep},
     false,
     false,
     false},
};

bool matches(const Row &row, const Common::string &name, const Common::string &family)
{
    // The conditional yields a Common::string, so this compares text, not pointers.
    return (row.test == Test::Name ? name : family) == row.value;
}

} // namespace

StripeSelection selectStripeSizes(const Common::string &controllerName, const Common::string &firmwareFamily)
{
    StripeSelection selection;
    for (const Row &row : rows) {
        if (!matches(row, controllerName, firmwareFamily))
            continue;
        for (std::size_t i = 0; i < row.defaults.size(); ++i) {
            // A pointer test against null. For CORVEL, RAID 0 becomes 512 and RAID 5 becomes 128,
            // while RAID 50 and 60 stay at 32.
            if (row.defaults[i] != keep)
                selection.defaults[i] = row.defaults[i];
        }
        // The flags have no keep value: a matching row always overwrites all three.
        selection.wideParity = row.wideParity;
        selection.wideDualParity = row.wideDualParity;
        selection.largeMirrorMaximum = row.largeMirrorMaximum;
        break;
    }
    // With no match the initial values go out unchanged: 256 for RAID 0, 1 and 10, 32 for the
    // rest, and all flags false.
    return selection;
}

} // namespace Operations
