/*
 * Checks which array configuration operations the devices of the simulated fleet offer, and the
 * reason given for each refusal. The library is brought up, the listed operations are attached to
 * their device types, and the fleet is then discovered from the root. Each device found is asked
 * about each operation, and the answers, sorted by operation name within a device, must equal the
 * expected table row for row. The operation list serves both as the filter for attaching and as
 * the set of questions, so an addition to it usually needs new rows in the table.
 */
#include "bench/support/LibraryBringUp.h"

#include "module/DeviceFactory.h"
#include "module/WriteOperationTable.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/SpareVocabulary.h"
#include "operations/configuration/SplitJoinVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/settings/CacheVocabulary.h"

#include "core/DeviceFinder.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The array configuration operations a host may find on a device.
const char *const kOperations[] = {
    OPERATION_WRITE_CREATE_ARRAY,
    OPERATION_WRITE_CLEAR_CONFIGURATION,
    OPERATION_WRITE_DELETE_ARRAY,
    OPERATION_WRITE_CONFIGURE_UNUSED_SPACE,
    OPERATION_WRITE_CREATE_LOGICAL_DRIVE,
    OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE,
    OPERATION_WRITE_AUTO_CONFIGURE_STORAGE,
    OPERATION_WRITE_MANAGE_ADVANCED_CONTROLLER_PARAMETERS,
    OPERATION_WRITE_MANAGE_ARRAY_ACCELERATOR,
    OPERATION_WRITE_EXPAND_ARRAY,
    OPERATION_WRITE_SHRINK_ARRAY,
    OPERATION_WRITE_REMOVE_ARRAY_GAPS,
    OPERATION_WRITE_ALIGN_LOGICAL_DRIVES,
    OPERATION_WRITE_REPLACE_ARRAY,
    OPERATION_WRITE_MOVE_ARRAY,
    OPERATION_WRITE_HEAL_ARRAY,
    OPERATION_WRITE_MANAGE_SPARE_DRIVE,
    OPERATION_WRITE_SET_SPARE_MODE,
    OPERATION_WRITE_JOIN_ARRAY,
    OPERATION_WRITE_SPLIT_ARRAY,
};

// Compares text, not pointers, because std::string is on one side of the comparison. A name that
// is not in the list is left unattached by bringUpConfiguration.
bool isConfigurationOperation(const std::string &name)
{
    return std::any_of(std::begin(kOperations), std::end(kOperations),
                       [&name](const char *operation) { return name == operation; });
}

// The whole library with every configuration operation attached to the types the write
// registration names for it, as a host that configures arrays attaches them.
void bringUpConfiguration()
{
    bringUpWholeLibrary();
    // A row pairs one device type with one creator, so an operation that several types carry is
    // attached once for each of its rows. Creating an array, for example, is expected on
    // controllers and on the storage system.
    for (const Core::OperationRow &row : Core::writeOperationRows()) {
        // The loop owns the creator that the row makes and frees it at the end of each pass.
        std::unique_ptr<DeviceOperationCreatorBase> creator(row.newCreator());
        // The operation's name is read from an instance made just for this. It is copied into a
        // string so that it does not depend on that instance afterwards.
        const std::string name = creator->Create()->GetName().c_str();
        // Other write operations in the table are passed over, so the test does not attach them.
        if (isConfigurationOperation(name))
            Core::attachOperation(row.typeName, name.c_str());
    }
}

// "offered", the reason the device gives for not offering it, or empty where its type does not
// carry the operation.
std::string offerOf(const Core::DevicePtr &device, const char *operation)
{
    // An offered operation is settled here; only for one that is not offered is the device asked
    // for a reason.
    if (device->HasOperation(operation))
        return "offered";
    // A null pointer means that the device has nothing to say about the operation, which is how a
    // type that does not carry it is told from one that refuses it.
    const Common::shared_ptr<Core::AttributeSource> refused = device->GetUnavailableOperation(operation);
    // The text is copied into the returned string while the refusal is still held. A refusal with
    // an empty reason would look the same as an operation that is not carried, and the test would
    // drop both.
    return refused.get() == nullptr ? "" : refused->GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str();
}

// One row of the comparison, used for the expected table and for what the devices answer. The
// order of the members matters, because the table and the test fill them by position.
struct Offer {
    // The device's unique ID. An array's ID starts with that of its owner: "AC:SIMCTL0001,A:0"
    // belongs to "AC:SIMCTL0001".
    std::string device;
    std::string operation;
    // Either "offered" or the reason for the refusal; rows with empty text are not stored.
    std::string offer;
    // Lets EXPECT_EQ compare whole vectors of rows, member by member.
    bool operator==(const Offer &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Offer.
// Without it a failed comparison would print the rows as raw bytes.
void PrintTo(const Offer &offer, std::ostream *out)
{
    *out << offer.device << " " << offer.operation << ": " << offer.offer;
}

// The built-in fleet: the local controller's two arrays hold gaps between their logical drives
// (so no new logical drive there, and no layout change without a transformation cache); it has
// unassigned drives for new arrays and spares, and neither spare mode nor online split mirrors.
// The storage system's array has room but no drive to spare, the storage system takes neither
// split nor join, and its own controller leaves configuring to the storage system. Heal waits for
// the experimental switch.
const Offer kExpected[] = {
    {"AC:SIMCTL0001", OPERATION_WRITE_AUTO_CONFIGURE_STORAGE, "offered"},
    {"AC:SIMCTL0001", OPERATION_WRITE_CLEAR_CONFIGURATION, "offered"},
    {"AC:SIMCTL0001", OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE, "offered"},
    {"AC:SIMCTL0001", OPERATION_WRITE_CREATE_ARRAY, "offered"},
    {"AC:SIMCTL0001", OPERATION_WRITE_MANAGE_ADVANCED_CONTROLLER_PARAMETERS, "offered"},
    {"AC:SIMCTL0001", OPERATION_WRITE_MANAGE_ARRAY_ACCELERATOR, "offered"},
    {"AC:SIMCTL0001", OPERATION_WRITE_SET_SPARE_MODE, ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_ALIGN_LOGICAL_DRIVES, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_CONFIGURE_UNUSED_SPACE, ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_CREATE_LOGICAL_DRIVE, ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_DELETE_ARRAY, "offered"},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_EXPAND_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_HEAL_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_JOIN_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_ONLINE_SPLIT_MIRROR_NOT_SUPPORTED},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_MANAGE_SPARE_DRIVE, "offered"},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_MOVE_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_REMOVE_ARRAY_GAPS, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_REPLACE_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_SHRINK_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"AC:SIMCTL0001,A:0", OPERATION_WRITE_SPLIT_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_ONLINE_SPLIT_MIRROR_NOT_SUPPORTED},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_ALIGN_LOGICAL_DRIVES, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_CONFIGURE_UNUSED_SPACE, ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_CREATE_LOGICAL_DRIVE, ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_DELETE_ARRAY, "offered"},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_EXPAND_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_HEAL_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_JOIN_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_ONLINE_SPLIT_MIRROR_NOT_SUPPORTED},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_MANAGE_SPARE_DRIVE, "offered"},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_MOVE_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_REMOVE_ARRAY_GAPS, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_REPLACE_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_SHRINK_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"AC:SIMCTL0001,A:1", OPERATION_WRITE_SPLIT_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_ONLINE_SPLIT_MIRROR_NOT_SUPPORTED},
    {"SS:SIMBOX0001", OPERATION_WRITE_AUTO_CONFIGURE_STORAGE, "offered"},
    {"SS:SIMBOX0001", OPERATION_WRITE_CLEAR_CONFIGURATION, "offered"},
    {"SS:SIMBOX0001", OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE,
     ATTR_VALUE_UNAVAILABLE_REASON_UNASSIGNED_DRIVES_FOR_CREATION_NOT_AVAILABLE},
    {"SS:SIMBOX0001", OPERATION_WRITE_CREATE_ARRAY,
     ATTR_VALUE_UNAVAILABLE_REASON_UNASSIGNED_DRIVES_FOR_CREATION_NOT_AVAILABLE},
    {"SS:SIMBOX0001", OPERATION_WRITE_MANAGE_ADVANCED_CONTROLLER_PARAMETERS, "offered"},
    {"SS:SIMBOX0001", OPERATION_WRITE_MANAGE_ARRAY_ACCELERATOR, ATTR_VALUE_UNAVAILABLE_REASON_CACHE_BOARD_NOT_PRESENT},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_ALIGN_LOGICAL_DRIVES, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_CONFIGURE_UNUSED_SPACE, "offered"},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_CREATE_LOGICAL_DRIVE, "offered"},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_DELETE_ARRAY, "offered"},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_EXPAND_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_HEAL_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_JOIN_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_JOIN_SPLIT_NOT_SUPPORTED},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_MANAGE_SPARE_DRIVE,
     ATTR_VALUE_UNAVAILABLE_REASON_ASSIGNABLE_SPARES_NOT_AVAILABLE},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_MOVE_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_REMOVE_ARRAY_GAPS, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_REPLACE_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_SHRINK_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    {"SS:SIMBOX0001,A:0", OPERATION_WRITE_SPLIT_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_JOIN_SPLIT_NOT_SUPPORTED},
    {"AC:SIMBOXCTL01", OPERATION_WRITE_AUTO_CONFIGURE_STORAGE, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    {"AC:SIMBOXCTL01", OPERATION_WRITE_CLEAR_CONFIGURATION, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    {"AC:SIMBOXCTL01", OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE,
     ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    {"AC:SIMBOXCTL01", OPERATION_WRITE_CREATE_ARRAY, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    {"AC:SIMBOXCTL01", OPERATION_WRITE_MANAGE_ADVANCED_CONTROLLER_PARAMETERS, "offered"},
    {"AC:SIMBOXCTL01", OPERATION_WRITE_MANAGE_ARRAY_ACCELERATOR, ATTR_VALUE_UNAVAILABLE_REASON_CACHE_BOARD_NOT_PRESENT},
    {"AC:SIMBOXCTL01", OPERATION_WRITE_SET_SPARE_MODE, ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED},
};

// Compares the complete list in one step, so a missing row, an extra row or a changed order fails
// just as a changed answer does.
TEST(ConfigurationOffers, EachDeviceOfTheBuiltInFleetSaysWhatItOffersAndWhyNot)
{
    bringUpConfiguration();
    // Comes before the discovery, so that changes made to the simulator by an earlier test in the
    // same process do not reach the devices found here.
    OstrelSim::reset();
    const Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    // Discovers the devices below the root, which the search then walks.
    root->Reenumerate(Core::Device::ReenumeratePredicate());

    Core::DeviceList devices;
    // The finder gets no attribute to match, so devices of other types come back as well. Those
    // that carry none of the operations add no rows.
    Core::DeviceFinder(root).FindAll(devices, Core::DeviceFinder::SCOPE_DESCENDANTS);
    std::vector<Offer> offers;
    for (const Core::DevicePtr &device : devices) {
        // Collected for one device at a time, so that the sort below cannot mix the rows of two
        // devices.
        std::vector<Offer> own;
        for (const char *operation : kOperations) {
            const std::string offer = offerOf(device, operation);
            // Keeps only the operations that the type carries. The local controller gives seven
            // rows, but the storage system gives six, because it answers with empty text for the
            // spare mode.
            if (!offer.empty())
                own.push_back({device->GetUniqueId().c_str(), operation, offer});
        }
        // The order is that of the operation names' text, not of kOperations, and the rows of a
        // device in the expected table must follow it. No operation is listed twice, so there are
        // no ties whose order could vary.
        std::sort(own.begin(), own.end(), [](const Offer &a, const Offer &b) { return a.operation < b.operation; });
        // The devices themselves stay in the order in which the finder gave them, so the blocks of
        // the table depend on that order: the local controller, its two arrays, the storage
        // system, its array and its controller.
        offers.insert(offers.end(), own.begin(), own.end());
    }
    // An EXPECT lets the test go on after a mismatch, so the reset below is still reached.
    EXPECT_EQ(offers, std::vector<Offer>(std::begin(kExpected), std::end(kExpected)));
    // Leaves the simulator reset for tests that run later in the same process.
    OstrelSim::reset();
}

} // namespace
