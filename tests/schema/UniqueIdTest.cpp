#include "SchemaTestSupport.h"

#include "schema/Expander.h"
#include "schema/ExternalArrayController.h"
#include "schema/PairedController.h"
#include "schema/PhysicalDrive.h"
#include "schema/SEP.h"
#include "schema/StorageEnclosure.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using SchemaTest::add;
using SchemaTest::lunTarget;

// Where the controller sits: on its own, or inside a storage system whose id then leads the ids
// of the controller form.
struct Placement {
    const char *name;
    const char *controllerForm;
};

Core::DevicePtr placedController(const Placement &placement)
{
    Core::DevicePtr controller = SchemaTest::arrayController("X");
    if (Common::string(placement.controllerForm) == "AC:X")
        return SchemaTest::placed(controller);
    return add(SchemaTest::placed(SchemaTest::storageSystem("S")), controller);
}

TEST(UniqueIdTest, DevicesBelowAControllerCarryTheControllingDevicesId)
{
    struct Case {
        const char *name;
        std::function<Core::DevicePtr(const Core::DevicePtr &controller)> place;
        const char *tail;
    };
    const Case cases[] = {
        {"physical drive 5", [](const Core::DevicePtr &c) { return add(c, new Schema::PhysicalDrive(SchemaTest::record(0), 5, 0)); },
         ",PD:5"},
        {"physical drive 0", [](const Core::DevicePtr &c) { return add(c, new Schema::PhysicalDrive(SchemaTest::record(0), 0, 0)); },
         ",PD:0"},
        {"SEP built from number 7", [](const Core::DevicePtr &c) { return add(c, new Schema::SEP(7)); }, ",S:7"},
        {"SEP built from an address", [](const Core::DevicePtr &c) { return add(c, new Schema::SEP(lunTarget(1, 3, 0x41))); },
         ",S:3"},
        {"expander", [](const Core::DevicePtr &c) { return add(c, new Schema::Expander(lunTarget(1, 1, 0x42))); }, ",E:257"},
        {"enclosure",
         [](const Core::DevicePtr &c) {
             return add(c, new Schema::StorageEnclosure(3, Common::string("Z"), Common::string("Y"), 0));
         },
         ",SE:Y"},
        {"SEP inside an enclosure",
         [](const Core::DevicePtr &c) {
             Core::DevicePtr enclosure =
                 add(c, new Schema::StorageEnclosure(3, Common::string("Z"), Common::string("Y"), 0));
             return add(enclosure, new Schema::SEP(4));
         },
         ",S:4"},
        {"external controller",
         [](const Core::DevicePtr &c) {
             return add(c, new Schema::ExternalArrayController(SchemaTest::target(1, {9, 1, 2, 3, 4, 5, 6, 7})));
         },
         ",EAC:9"},
    };
    const Placement placements[] = {{"a controller on its own", "AC:X"}, {"a controller in a storage system", "SS:S"}};
    for (const Placement &placement : placements) {
        SCOPED_TRACE(placement.name);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            Core::DevicePtr device = c.place(placedController(placement));
            const Common::string expected = Common::string(placement.controllerForm) + c.tail;
            EXPECT_STREQ(device->GetUniqueId().c_str(), expected.c_str());
            EXPECT_STREQ(device->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), expected.c_str());
        }
    }
}

// A paired controller hangs under its own parent's id, even inside a storage system.
TEST(UniqueIdTest, APairedControllerCarriesItsParentsId)
{
    const Placement placements[] = {{"a controller on its own", "AC:X"}, {"a controller in a storage system", "SS:S"}};
    for (const Placement &placement : placements) {
        SCOPED_TRACE(placement.name);
        Core::DevicePtr paired = add(placedController(placement), new Schema::PairedController());
        EXPECT_STREQ(paired->GetUniqueId().c_str(), "AC:X,PC:0");
    }
}

TEST(UniqueIdTest, DevicesOutsideATreeGetTheirTagAndKeyAlone)
{
    EXPECT_STREQ(Core::DevicePtr(new Schema::SEP(7))->GetUniqueId().c_str(), ",S:7");
    EXPECT_STREQ(Core::DevicePtr(new Schema::PairedController())->GetUniqueId().c_str(), ",PC:0");
}

} // namespace
