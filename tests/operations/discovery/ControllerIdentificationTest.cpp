/*
 * Checks the lookups that turn raw identifiers into vocabulary names: a controller key into a code
 * name, a code name into a firmware family, a product id into a storage system name, and a bus
 * code into a bus name. Each test runs a table of inputs through one lookup and compares the
 * returned text, where an empty string means that no name was found. The generic-controller flag
 * is shared static state that changes what an unmatched key gives, so the test that depends on it
 * sets it explicitly before looking anything up.
 */
#include "operations/discovery/BusTypeNames.h"
#include "operations/discovery/ControllerIdentification.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/StorageSystemNames.h"
#include "operations/discovery/boards/BoardIds.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "foundation/NumberText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the library string into a std::string, so that EXPECT_EQ compares characters and prints
// both sides when they differ.
std::string text(const Common::string &value)
{
    return value.c_str();
}

// Builds the key form under which a board id is looked up: plain decimal digits, made by the same
// Common::toString that the table test uses.
std::string decimal(uint32_t boardId)
{
    return text(Common::toString(boardId));
}

// Runs during static initialisation and dereferences the row unchecked, so the shared table must
// keep a VEXMOR row with at least one board id.
const uint32_t vexmorId = Boards::findBoardIdRow("VEXMOR")->boardIds()[0];

// Written first in its own process: the family lookup has to fill the tables it reads.
TEST(ControllerIdentification, FamilyLookupWorksAsTheFirstCallOfAll)
{
    EXPECT_EQ(text(getControllerFirmwareFamily(ATTR_VALUE_CONTROLLER_NAME_VEXMOR)),
              ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN);
}

// Walks the table that is shared with the lookup and derives the expected name from the row
// itself, by putting the vocabulary prefix before its codeName.
TEST(ControllerIdentification, EveryBoardIdOfTheSharedTableNamesItsRow)
{
    int ids = 0;
    for (const Boards::BoardIdRow &row : Boards::kBoardIdRows) {
        for (uint32_t id : row.boardIds()) {
            SCOPED_TRACE(decimal(id));
            EXPECT_EQ(text(identifyController(Common::toString(id))),
                      "ATTR_VALUE_CONTROLLER_NAME_" + std::string(row.codeName));
            ++ids;
        }
    }
    // The total keeps the loops from passing over an empty or shortened table. Adding or removing
    // a board id means changing this number too.
    EXPECT_EQ(ids, 47);
}

// Matching is by exact text: a leading zero, a missing trailing blank or another letter case makes
// a different key. With the flag off such a key gives an empty name, with it on the generic name;
// a key that matches gives its own name either way.
TEST(ControllerIdentification, KeysMatchOnlyAsWrittenAndTheGenericFlagNamesTheRest)
{
    struct Case {
        const char *name;
        std::string key;
        std::string flagOff;
        std::string flagOn;
    };
    const std::string generic = ATTR_VALUE_CONTROLLER_NAME_GENERIC;
    const Case cases[] = {
        {"decimal board id", decimal(vexmorId), ATTR_VALUE_CONTROLLER_NAME_VEXMOR, ATTR_VALUE_CONTROLLER_NAME_VEXMOR},
        {"leading zero", "0" + decimal(vexmorId), "", generic},
        {"hexadecimal", "0x7A114010", "", generic},
        {"board id of no row", decimal(Boards::boardId(Boards::kServerLineVendorId, 0x41)), "", generic},
        {"blank-padded product id", "QEV2410s        ", ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS,
         ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS},
        {"product id without its trailing blanks", "QEV2410s", "", generic},
        {"product id in other case", "qev2410s        ", "", generic},
        {"empty key", "", "", generic},
    };
    for (bool flag : {false, true}) {
        CapabilityMask::Set(CapabilityMask::GENERIC_CONTROLLER, flag);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (flag ? ", generic flag on" : ", generic flag off"));
            EXPECT_EQ(text(identifyController(c.key.c_str())), flag ? c.flagOn : c.flagOff);
        }
    }
}

// Several code names share one family. The generic name has a family of its own, the unknown one,
// whereas a code name outside the tables gives an empty string, so callers can tell the two apart.
TEST(ControllerIdentification, CodeNamesGiveTheirFamilies)
{
    struct Case {
        const char *codeName;
        const char *family;
    };
    const Case cases[] = {
        {ATTR_VALUE_CONTROLLER_NAME_MELQUAR, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_MELQUAR},
        {ATTR_VALUE_CONTROLLER_NAME_ICH10R_AHCI_SOFTWARE_RAID, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_MELQUAR},
        {ATTR_VALUE_CONTROLLER_NAME_CRASSEL, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN},
        {ATTR_VALUE_CONTROLLER_NAME_NIMBREL, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRIVVEN},
        {ATTR_VALUE_CONTROLLER_NAME_KOLVISH, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VANDREL},
        {ATTR_VALUE_CONTROLLER_NAME_YARVO_T, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VANDREL},
        {ATTR_VALUE_CONTROLLER_NAME_ULTHANE, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SAS},
        {ATTR_VALUE_CONTROLLER_NAME_KELDO, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OLVRIC},
        {ATTR_VALUE_CONTROLLER_NAME_DRAVITH, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PARALLEL_SCSI},
        {ATTR_VALUE_CONTROLLER_NAME_HALQUIN, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV},
        {ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV},
        {ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV_MOVRICK},
        {ATTR_VALUE_CONTROLLER_NAME_MORVANE, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV_MOVRICK},
        {ATTR_VALUE_CONTROLLER_NAME_GENERIC, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN},
        {"ATTR_VALUE_CONTROLLER_NAME_THERRIX", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codeName);
        EXPECT_EQ(text(getControllerFirmwareFamily(c.codeName)), c.family);
    }
}

// Product ids are compared at the full 16 characters of the SCSI inquiry field, blanks included.
// "QEV1275" with nine blanks is found, while the bare seven characters are not.
TEST(ControllerIdentification, StorageSystemNamesComeFromBlankPaddedProductIds)
{
    struct Case {
        const char *productId;
        const char *name;
    };
    const Case cases[] = {
        {"QEV1275         ", ATTR_VALUE_STORAGE_SYSTEM_NAME_NESK_ORRA},
        {"QEV315-G2       ", ATTR_VALUE_STORAGE_SYSTEM_NAME_HALQUIN},
        {"U320/SATA TRAY 4", ATTR_VALUE_STORAGE_SYSTEM_NAME_TAV_VESSA},
        {"QEV2460s        ", ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_LFF},
        {"QEV2470s        ", ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_SFF},
        {"ZQ-C7300        ", ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_CL},
        {"QEV CONTROLLER  ", ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_EL},
        {"QEV1275", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.productId);
        EXPECT_EQ(text(getStorageSystemName(c.productId)), c.name);
    }
}

TEST(ControllerIdentification, BusTypeCodesBeyondFibreHaveNoName)
{
    // The position in the array is the bus code, so the order matters: 0 is ISA and 4 is Fibre.
    const char *const names[] = {ATTR_VALUE_BUS_TYPE_ISA, ATTR_VALUE_BUS_TYPE_EISA, ATTR_VALUE_BUS_TYPE_PCI,
                                 ATTR_VALUE_BUS_TYPE_SCSI, ATTR_VALUE_BUS_TYPE_FIBRE};
    for (unsigned int code = 0; code < 5; ++code)
        EXPECT_EQ(text(getBusTypeName(code)), names[code]) << code;
    // Code 7 is asked for twice and then a known code once, to show that a failed lookup leaves
    // nothing behind that would change a later answer.
    EXPECT_EQ(text(getBusTypeName(7)), "");
    EXPECT_EQ(text(getBusTypeName(7)), "");
    EXPECT_EQ(text(getBusTypeName(2)), ATTR_VALUE_BUS_TYPE_PCI);
}

} // namespace
