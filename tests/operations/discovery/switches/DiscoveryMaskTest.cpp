/*
 * Checks a name filter kept for the whole process: a type and two lists of names, one for
 * controllers and one for storage systems. The tests write it through setMask and read it back
 * through the two admission functions, so a table row states both answers for one probe name. The
 * state outlives a test, and the first test reads it before writing anything, so it needs to find
 * the mask disabled with empty lists.
 */
#include "operations/discovery/switches/DiscoveryMask.h"
#include "operations/discovery/switches/SwitchVocabulary.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Replace has to come first because it also empties both lists: called last it would drop the
// names just added, and left out the names of the previous table row would remain.
void setMask(const char *type, std::initializer_list<const char *> controllers,
             std::initializer_list<const char *> storageSystems)
{
    DiscoveryMask::Replace(type);
    for (const char *name : controllers)
        DiscoveryMask::AddControllerName(name);
    for (const char *name : storageSystems)
        DiscoveryMask::AddStorageSystemName(name);
}

TEST(DiscoveryMask, AdmitsEveryNameUntilTheMaskIsFirstWritten)
{
    EXPECT_EQ(DiscoveryMask::Type(), ATTR_VALUE_MASK_TYPE_DISABLED);
    // A disabled mask refuses only listed names, so with empty lists even the empty string is
    // admitted.
    for (const char *name : {"ATTR_VALUE_CONTROLLER_NAME_VEXMOR", "", "anything"}) {
        EXPECT_TRUE(isControllerNameDiscoveryAllowed(name)) << name;
        EXPECT_TRUE(isStorageSystemNameDiscoveryAllowed(name)) << name;
    }
}

TEST(DiscoveryMask, EachTestConsultsItsOwnListByTheMaskType)
{
    struct Case {
        const char *name;
        const char *type;
        std::initializer_list<const char *> controllers;
        std::initializer_list<const char *> storageSystems;
        const char *probe;
        bool controllerAdmitted;
        bool storageSystemAdmitted;
    };
    // In the second row ZIBBET is listed for controllers alone, so the controller answer is true
    // and the storage system answer false; one list shared by both tests would give true twice.
    const Case cases[] = {
        {"enabled with empty lists admits nothing", ATTR_VALUE_MASK_TYPE_ENABLED, {}, {}, "ZIBBET", false, false},
        {"enabled admits a listed controller, not the storage system",
         ATTR_VALUE_MASK_TYPE_ENABLED,
         {"ZIBBET"},
         {},
         "ZIBBET",
         true,
         false},
        {"enabled refuses an unlisted name",
         ATTR_VALUE_MASK_TYPE_ENABLED,
         {"ZIBBET"},
         {"HALQUIN"},
         "VEXMOR",
         false,
         false},
        {"enabled lists compare case included",
         ATTR_VALUE_MASK_TYPE_ENABLED,
         {"ZIBBET"},
         {"ZIBBET"},
         "zibbet",
         false,
         false},
        {"disabled refuses only the listed names",
         ATTR_VALUE_MASK_TYPE_DISABLED,
         {"ZIBBET"},
         {},
         "ZIBBET",
         false,
         true},
        {"disabled admits the others", ATTR_VALUE_MASK_TYPE_DISABLED, {"ZIBBET"}, {"ZIBBET"}, "VEXMOR", true, true},
        {"an empty type admits nothing", "", {}, {}, "VEXMOR", false, false},
        {"an unknown type admits even listed names",
         "ATTR_VALUE_MASK_TYPE_enabled",
         {"VEXMOR"},
         {"VEXMOR"},
         "VEXMOR",
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setMask(c.type, c.controllers, c.storageSystems);
        EXPECT_EQ(isControllerNameDiscoveryAllowed(c.probe), c.controllerAdmitted);
        EXPECT_EQ(isStorageSystemNameDiscoveryAllowed(c.probe), c.storageSystemAdmitted);
    }
}

TEST(DiscoveryMask, AWriteReplacesTheWholeMaskAndHoldsEachNameOnce)
{
    setMask(ATTR_VALUE_MASK_TYPE_ENABLED, {"VEXMOR", "VEXMOR"}, {"HALQUIN"});
    EXPECT_EQ(DiscoveryMask::ControllerNames().size(), 1u);

    // The type stays the same here, and the lists are emptied all the same. An enabled mask with
    // empty lists then refuses VEXMOR, which it held a moment before.
    DiscoveryMask::Replace(ATTR_VALUE_MASK_TYPE_ENABLED);
    EXPECT_TRUE(DiscoveryMask::ControllerNames().empty());
    EXPECT_TRUE(DiscoveryMask::StorageSystemNames().empty());
    EXPECT_FALSE(isControllerNameDiscoveryAllowed("VEXMOR"));
}

} // namespace
