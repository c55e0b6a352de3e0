/*
 * Turns a key into a controller code name, and a code name into a firmware family, by means of two
 * function-local static maps. identifyController fills both from the identity rows while the name
 * map is empty; the other two public functions call it first with an empty key, so the three can
 * be called in any order. A code name with several board ids has one name entry per id but a
 * single family entry.
 */
#include "operations/discovery/ControllerIdentification.h"

#include "operations/discovery/ControllerIdentityRows.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/boards/BoardIds.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "foundation/Map.h"
#include "foundation/NumberText.h"

#include <span>
#include <string_view>

namespace {

using NameTable = Common::map<Common::string, Common::string>;

NameTable &controllerNameByKey()
{
    static NameTable table;
    return table;
}

NameTable &firmwareFamilyByControllerName()
{
    static NameTable table;
    return table;
}

// The board ids of a code name, from the table that discovery and the simulated library share.
std::span<const uint32_t> boardIdsOf(const char *codeName)
{
    // The prefix is cut off unchecked, so a board-id row's code name must be at least this long;
    // otherwise substr throws std::out_of_range.
    constexpr std::string_view prefix = "ATTR_VALUE_CONTROLLER_NAME_";
    const Boards::BoardIdRow *row = Boards::findBoardIdRow(std::string_view(codeName).substr(prefix.size()));
    return row == nullptr ? std::span<const uint32_t>() : row->boardIds();
}

void insertRow(const ControllerIdentityRow &row)
{
    NameTable &names = controllerNameByKey();
    if (row.productId != nullptr) {
        names[row.productId] = row.codeName;
    } else {
        for (uint32_t boardId : boardIdsOf(row.codeName))
            names[Common::toString(boardId)] = row.codeName;
    }
    // When several rows carry one code name, the family of the last row inserted stays.
    firmwareFamilyByControllerName()[row.codeName] = row.family;
}

void fillTables()
{
    firmwareFamilyByControllerName().clear();
    for (std::size_t i = 0; i < controllerIdentityRowCount; ++i)
        insertRow(controllerIdentityRows[i]);
    // Set after the rows, so this family holds for the generic name whatever the rows say.
    firmwareFamilyByControllerName()[ATTR_VALUE_CONTROLLER_NAME_GENERIC] =
        ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN;
}

Common::string lookUp(const NameTable &table, const Common::string &key)
{
    const NameTable::const_iterator found = table.find(key);
    return found == table.end() ? Common::string() : found->second;
}

} // namespace

Common::string identifyController(const Common::string &key)
{
    if (controllerNameByKey().empty())
        fillTables();
    const NameTable::const_iterator found = controllerNameByKey().find(key);
    if (found != controllerNameByKey().end())
        return found->second;
    // Reached only when the lookup found nothing, so a listed key keeps its own name even while
    // the flag is on.
    if (Operations::IsCapabilityMaskGenericController())
        return ATTR_VALUE_CONTROLLER_NAME_GENERIC;
    return Common::string();
}

Common::string getControllerFirmwareFamily(const Common::string &controllerName)
{
    identifyController(Common::string());
    return lookUp(firmwareFamilyByControllerName(), controllerName);
}

std::vector<Common::string> controllerNamesInTableOrder()
{
    identifyController(Common::string());
    std::vector<Common::string> names;
    for (const auto &row : controllerNameByKey())
        names.push_back(row.second);
    return names;
}
