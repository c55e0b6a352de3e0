/*
 * Checks the marketing name that the presentation operations publish for controllers, adapters,
 * SEPs, enclosures and storage systems. A Kind pairs a device type with its operation; a case adds
 * the attributes discovery would have left and the name expected. For each case a device is built
 * below a new root, its operation is performed and the published name is read back. Names come
 * from a lookup by code name, board id or product id, with a default or a description when nothing
 * matches.
 */
#include "PresentationScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/ReadArrayControllerPresentation.h"
#include "operations/discovery/ReadFailedArrayControllerPresentation.h"
#include "operations/discovery/ReadHostBusAdapterPresentation.h"
#include "operations/discovery/ReadSEPPresentation.h"
#include "operations/discovery/ReadStorageEnclosurePresentation.h"
#include "operations/discovery/ReadStorageSystemPresentation.h"
#include "operations/discovery/boards/BoardIds.h"

#include "schema/OstrelDeviceRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using PresentationScene::Attributes;

// Subsystem ids are published as decimal text of the combined vendor and subsystem number, so the
// cases build them the same way.
std::string boardIdText(uint16_t vendorId, uint16_t subsystemId)
{
    return std::to_string(Boards::boardId(vendorId, subsystemId));
}

// Holds factories and not objects, because each run needs a fresh device and a fresh operation.
// Both return raw pointers whose ownership passes to the scene helpers, which wrap them in shared
// pointers; call each factory once per use.
struct Kind {
    std::function<Core::Device *()> make;
    std::function<Core::DeviceOperation *()> operation;
};

// The short texts given to the constructors here and below, such as "C1" or "BOX1", appear in no
// expected name, so a name taken from them would fail the test.
const Kind controller{[] { return new Schema::ArrayController(OstrelDeviceRecord(), 0, 32, 128, "C1"); },
                      [] { return new Operations::ReadArrayControllerPresentation(); }};
const Kind failedController{[] { return new Schema::FailedArrayController("F1"); },
                            [] { return new Operations::ReadFailedArrayControllerPresentation(); }};
const Kind adapter{[] { return new Schema::HostBusAdapter(nullptr); },
                   [] { return new Operations::ReadHostBusAdapterPresentation(); }};
// Shares the adapter's operation but has another type, which lets the cases show where that
// operation treats the two differently.
const Kind otherFamilyController{[] { return new Schema::NonPellisArrayController(OstrelDeviceRecord(), "N1"); },
                                 [] { return new Operations::ReadHostBusAdapterPresentation(); }};
const Kind sep{[] { return new Schema::SEP(static_cast<unsigned short>(5)); },
               [] { return new Operations::ReadSEPPresentation(); }};
const Kind enclosure{[] { return new Schema::StorageEnclosure(1, "ENC", "ENC", 0); },
                     [] { return new Operations::ReadStorageEnclosurePresentation(); }};
// The constructor gets a product id, yet a case without a code name expects the plain "Qev Array":
// the name follows the storage system name attribute and not this id.
const Kind storageSystem{[] {
                             return new Schema::StorageSystem(OstrelDeviceRecord(), 32, 128, "BOX1", "QEV1240         ",
                                                              ATTR_VALUE_BUS_TYPE_SCSI);
                         },
                         [] { return new Operations::ReadStorageSystemPresentation(); }};

TEST(MarketingNames, NameEachDeviceByItsTableOrItsTypesDefault)
{
    // The kind is a reference to one of the constants above, which outlive the table.
    struct Case {
        const char *name;
        const Kind &kind;
        Attributes attributes;
        std::string expected;
    };
    // Rows come in groups by kind. A listed code name wins over the location default: remote alone
    // gives "Qev Array", remote with HALQUIN gives "Qev315 G2". Board ids match on vendor and
    // subsystem together, so 0x0041 is found under the server line vendor but not under the
    // maker's. Product ids match exactly, with padding and case: "Z9400" padded to 16 characters
    // is listed, the bare text is not. An empty description publishes no name and keeps an earlier
    // one, while a missing description falls back to the default.
    const Case cases[] = {
        {"local controller without a code name",
         controller,
         {{ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL}},
         "Pellis Array"},
        {"controller inside a storage system",
         controller,
         {{ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE}},
         "Qev Array"},
        {"listed code name over the remote default",
         controller,
         {{ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE},
          {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_HALQUIN}},
         "Qev315 G2"},
        {"unlisted code name",
         controller,
         {{ATTR_NAME_CONTROLLER_NAME, "ATTR_VALUE_CONTROLLER_NAME_UNHEARD_OF"}},
         "Pellis Array"},
        {"generic code name",
         controller,
         {{ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_GENERIC}},
         "Unknown Pellis Array"},
        {"code name that identification never gives",
         controller,
         {{ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_KALT_VIMO}},
         "Qev1285i"},
        {"last row",
         controller,
         {{ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_CORVEL_AHCI}},
         "Pellis Array N47i SATA RAID"},
        {"failed controller",
         failedController,
         {{ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_ZANDLE}},
         "Pellis Array 3i"},
        {"failed controller without a code name", failedController, {}, "Pellis Array"},
        {"listed adapter over its description",
         adapter,
         {{ATTR_NAME_SUBSYSTEM_ID, boardIdText(Boards::kServerLineVendorId, 0x0046)},
          {ATTR_NAME_CONTROLLER_DESCRIPTION, "Some Adapter"}},
         "Quarn U530i Host Bus Adapter"},
        {"adapter id under another vendor id",
         adapter,
         {{ATTR_NAME_SUBSYSTEM_ID, boardIdText(Boards::kMakerVendorId, 0x0041)}},
         "Host Bus Adapter"},
        {"adapter without a board id", adapter, {}, "Host Bus Adapter"},
        {"other-family controller by its description",
         otherFamilyController,
         {{ATTR_NAME_SUBSYSTEM_ID, "12345"}, {ATTR_NAME_CONTROLLER_DESCRIPTION, "Vendor X RAID"}},
         "Vendor X RAID"},
        {"other-family controller with a listed board id",
         otherFamilyController,
         {{ATTR_NAME_SUBSYSTEM_ID, boardIdText(Boards::kServerLineVendorId, 0x0041)},
          {ATTR_NAME_CONTROLLER_DESCRIPTION, "Vendor X RAID"}},
         "Quarn U540 Host Bus Adapter"},
        {"other-family controller with an empty description",
         otherFamilyController,
         {{ATTR_NAME_CONTROLLER_DESCRIPTION, ""}},
         "(absent)"},
        {"empty name keeps the earlier one",
         otherFamilyController,
         {{ATTR_NAME_MARKETING_NAME, "Earlier"}, {ATTR_NAME_CONTROLLER_DESCRIPTION, ""}},
         "Earlier"},
        {"other-family controller without a description", otherFamilyController, {}, "Host Bus Adapter"},
        {"SEP with its padded product id", sep, {{ATTR_NAME_PRODUCT_ID, "Z9400           "}}, "Z9400"},
        {"SEP with the id unpadded", sep, {{ATTR_NAME_PRODUCT_ID, "Z9400"}}, "SEP"},
        {"SEP with the id in other case", sep, {{ATTR_NAME_PRODUCT_ID, "quarn exp card  "}}, "SEP"},
        {"expander card's SEP", sep, {{ATTR_NAME_PRODUCT_ID, "QUARN EXP Card  "}}, "Quarn SAS Expander Card SEP"},
        {"board SEP", sep, {{ATTR_NAME_PRODUCT_ID, "615470 EvBd 255 "}}, "TQB External SEP"},
        {"SEP without a product id", sep, {}, "SEP"},
        {"expander card's enclosure",
         enclosure,
         {{ATTR_NAME_PRODUCT_ID, "QUARN EXP Card  "}},
         "Quarn SAS Expander Card"},
        {"listed enclosure", enclosure, {{ATTR_NAME_PRODUCT_ID, "Z71x0  Disk Enc."}}, "Tarvex Z7160/7170"},
        {"unlisted enclosure", enclosure, {{ATTR_NAME_PRODUCT_ID, "Qev99           "}}, "Storage Enclosure"},
        {"storage system without a code name", storageSystem, {}, "Qev Array"},
        {"listed storage system",
         storageSystem,
         {{ATTR_NAME_STORAGE_SYSTEM_NAME, ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_SFF}},
         "Qev2470s"},
        {"storage system that identification never names",
         storageSystem,
         {{ATTR_NAME_STORAGE_SYSTEM_NAME, ATTR_VALUE_STORAGE_SYSTEM_NAME_KALT_VIMO}},
         "Qev1285i"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree per case keeps attributes of one case out of the next.
        const Core::DevicePtr root = PresentationScene::newRoot();
        const Core::DevicePtr device = PresentationScene::below(root, c.kind.make(), c.attributes);
        // The helper also checks that the operation succeeded, so a wrong name and a failed run
        // are reported separately under the case's name.
        EXPECT_EQ(PresentationScene::performedText(device, c.kind.operation(), ATTR_NAME_MARKETING_NAME), c.expected);
    }
}

// Covers the rerun on a device that already has a name: the second lookup must win over the first
// result, unlike the empty name in the table above, which leaves the earlier one in place.
TEST(MarketingNames, ANewRunReplacesTheNamePublishedBefore)
{
    const Core::DevicePtr root = PresentationScene::newRoot();
    const Core::DevicePtr device =
        PresentationScene::below(root, sep.make(), {{ATTR_NAME_PRODUCT_ID, "QUARN 6G SAS SWH"}});
    EXPECT_EQ(PresentationScene::performedText(device, sep.operation(), ATTR_NAME_MARKETING_NAME),
              "Quarn Tarvex 6Gb SAS Switch");

    // Publishing under the same attribute name replaces the product id, so the device is now a
    // different listed SEP while its old marketing name is still there.
    Core::AttributePublisher::Publish(*device, Core::Attribute(ATTR_NAME_PRODUCT_ID, "615530 EvBd 255 "));
    // The factory makes a second operation object, so nothing can carry over from the first run
    // except what is stored on the device.
    EXPECT_EQ(PresentationScene::performedText(device, sep.operation(), ATTR_NAME_MARKETING_NAME), "TQB Internal SEP");
}

} // namespace
