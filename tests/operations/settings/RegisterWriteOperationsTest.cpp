/*
 * Checks the table of write operations and the effect of registering it on the per-type operation
 * lists. One test builds a creator from the rows to count distinct pairs of type and name, then
 * attaches one operation name to several schema types and measures how far their lists grow. The
 * other attaches an operation to a type and performs it on a device of that type, expecting a
 * not-reachable status. The lists are shared by the tests of the process, so the helpers compare
 * sizes and take the last entry rather than expect an empty list.
 */
#include "tests/operations/settings/SettingsScene.h"

#include "module/RegisterWriteOperations.h"
#include "module/WriteOperationTable.h"

#include "operations/settings/Vocabulary.h"

#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/DriveCage.h"
#include "schema/LogicalDrive.h"
#include "schema/ModRoot.h"
#include "schema/PhysicalDrive.h"
#include "schema/StorageEnclosure.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace SettingsScene;

// Walks to the end of the type's list, so straight after an attach it returns the operation just
// added. An empty list gives a default-constructed pointer.
template <class Type>
Core::DeviceOperationPtr lastOf()
{
    Core::DeviceOperationPtr last;
    for (const Core::DeviceOperationPtr &operation : *DeviceOperationRegistry<Type>::GetOperationList())
        last = operation;
    return last;
}

// Growth of the list through one attach: 1 when a creator is registered for the type and name, 0
// when there is none.
template <class Type>
std::size_t attachedTo(const char *type, const char *operation)
{
    const std::size_t before = DeviceOperationRegistry<Type>::GetOperationList()->size();
    Core::attachOperation(type, operation);
    return DeviceOperationRegistry<Type>::GetOperationList()->size() - before;
}

TEST(RegisterWriteOperations, RecordsSeventySevenPairsOnceAndOneClassServesEveryTypeOfAName)
{
    const auto rows = Core::writeOperationRows();
    EXPECT_EQ(rows.size(), 77u);
    std::set<std::pair<std::string, std::string>> pairs;
    for (const Core::OperationRow &row : rows) {
        // The caller owns the creator. The name is copied into the set as a std::string before the
        // delete.
        DeviceOperationCreatorBase *creator = row.newCreator();
        pairs.insert({row.typeName, creator->Create()->GetName().c_str()});
        delete creator;
    }
    EXPECT_EQ(pairs.size(), 77u) << "no pair twice";

    Operations::RegisterWriteOperations();
    // The second call is deliberate: the counts of 1 below show that registering twice does not
    // make one attach add two operations.
    Operations::RegisterWriteOperations();
    const char *blink = OPERATION_WRITE_DEVICE_BLINK;
    EXPECT_EQ(attachedTo<Schema::ArrayController>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, blink), 1u);
    EXPECT_EQ(attachedTo<Schema::Array>(ATTR_VALUE_TYPE_ARRAY, blink), 1u);
    EXPECT_EQ(attachedTo<Schema::DriveCage>(ATTR_VALUE_TYPE_DRIVE_CAGE, blink), 1u);
    EXPECT_EQ(attachedTo<Schema::LogicalDrive>(ATTR_VALUE_TYPE_LOGICAL_DRIVE, blink), 1u);
    EXPECT_EQ(attachedTo<Schema::PhysicalDrive>(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, blink), 1u);
    EXPECT_EQ(attachedTo<Schema::StorageEnclosure>(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, blink), 1u);
    EXPECT_EQ(attachedTo<Schema::StorageSystem>(ATTR_VALUE_TYPE_STORAGE_SYSTEM, blink), 1u);
    EXPECT_EQ(attachedTo<Schema::ModRoot>(ATTR_VALUE_TYPE_MOD_ROOT, blink), 0u);
    // Both lists end with the blink operation attached above, so typeid compares the dynamic
    // classes behind two different types.
    const auto *first = lastOf<Schema::Array>().get();
    const auto *last = lastOf<Schema::StorageSystem>().get();
    EXPECT_EQ(typeid(*first), typeid(*last));
}

TEST(RegisterWriteOperations, AnOperationRegisteredForATypeItDoesNotVisitIsNotReachedThere)
{
    Operations::RegisterWriteOperations();
    // Must hold before lastOf is used, or the last entry would be some other operation.
    ASSERT_EQ(attachedTo<Schema::ModRoot>(ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_WRITE_SET_BOOT_VOLUME), 1u);
    const Core::DevicePtr root = (new Schema::ModRoot())->GetSharedThis();
    const Core::DeviceOperationPtr bootVolume = lastOf<Schema::ModRoot>();
    EXPECT_EQ(text(root->Perform(bootVolume), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
}

} // namespace
