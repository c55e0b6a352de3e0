/*
 * Checks availability filters that settings operations can share, by applying them to a small tree
 * of controller, array and logical drive. A table of cases rewrites attributes on these devices,
 * the filter is applied to the logical drive, and its answer is reduced to one string and compared
 * with the expected reason. The deciding attributes may sit on the array or the controller while
 * the filter is handed only the drive, so the parent links made in SetUp matter as much as the
 * values. The rows of a table share one tree, so the loop writes or clears each attribute the
 * table varies before it asks.
 */
#include "tests/support/DiscoveryScene.h"
#include "tests/operations/settings/SettingsScene.h"

#include "operations/common/FilterCacheStatus.h"
#include "operations/common/FilterIsVirtualStateCacheEmpty.h"
#include "operations/common/FilterTransformationCapable.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ControllerVocabulary.h"

#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using namespace SettingsScene;

// Removing first lets a null value mean "attribute absent" and keeps the value of an earlier row
// from surviving into the next one.
void set(const Core::DevicePtr &device, const char *name, const char *value)
{
    device->RemoveAttribute(name);
    if (value != nullptr)
        Core::AttributePublisher::Publish(*device, Core::Attribute(name, value));
}

// Folds both outcomes into one string, so that a table can hold "available" beside the reason
// constants. The reason is read only from a refusal.
std::string reasonOf(const Core::FilterReturn &answer)
{
    return answer.IsAvailable() ? "available" : text(answer, ATTR_NAME_UNAVAILABLE_REASON);
}

// The discovered ctl0 with an array and a logical drive put below it by hand.
class SharedFiltersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiscoveryScene::attachDiscovery();
        DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(""));
        DiscoveryScene::reenumerate();
        controller_ = DiscoveryScene::firstController();
        // One empty map serves for all five physical drive arguments of the array.
        const PhysicalDriveMap none;
        array_ = Core::DevicePtr(new Schema::Array(0, LogicalDriveMap(), none, none, none, none, none,
                                                   Schema::Array::LogicalDriveRecordList()));
        // These two links are what ties the drive to the array and the controller whose attributes
        // the tests change.
        controller_->AddChildDevice(array_);
        drive_ = Core::DevicePtr(new Schema::LogicalDrive(0, OstrelDeviceRecord(), false, Common::string()));
        array_->AddChildDevice(drive_);
    }

    Core::DevicePtr controller_;
    Core::DevicePtr array_;
    Core::DevicePtr drive_;
};

TEST_F(SharedFiltersTest, TransformationsWaitForTheArrayTheDriveAndTheControllersCache)
{
    struct Case {
        const char *name;
        const char *transforming;
        const char *driveStatus;
        const char *cacheSize;
        const char *reason;
    };
    // The second row breaks all three conditions at once, so its reason shows that the
    // transforming array is reported before the drive and the cache. A missing size counts as
    // zero, but the comparison is one of text: "00" passes where "0" is refused.
    const Case cases[] = {
        {"all well", nullptr, nullptr, "65535", "available"},
        {"transforming comes first", ATTR_VALUE_IS_ARRAY_TRANSFORMING_TRUE, ATTR_VALUE_STATUS_NOT_CONFIGURED, "0",
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_IS_TRANSFORMING},
        {"drive not configured", nullptr, ATTR_VALUE_STATUS_NOT_CONFIGURED, "65535",
         ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_CONFIGURED},
        {"cache size 0", nullptr, nullptr, "0", ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
        {"cache size missing", nullptr, nullptr, nullptr, ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
        {"cache size 00 is not the text 0", nullptr, nullptr, "00", "available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set(array_, ATTR_NAME_IS_ARRAY_TRANSFORMING, c.transforming);
        set(drive_, ATTR_NAME_STATUS, c.driveStatus);
        set(controller_, ATTR_NAME_TRANSFORMATION_CACHE_SIZE, c.cacheSize);
        EXPECT_EQ(reasonOf(FilterTransformationCapable().Apply(drive_)), c.reason);
    }
}

TEST_F(SharedFiltersTest, TheCacheMustBeInOrderUnlessTheControllerIsMissing)
{
    struct Case {
        const char *name;
        const char *cacheStatus;
        const char *state;
        const char *reason;
    };
    // The last two rows both lack a cache status and differ only in the controller state, which
    // alone turns the refusal into "available".
    const Case cases[] = {
        {"OK", ATTR_VALUE_CACHE_STATUS_OK, nullptr, "available"},
        {"not configured", ATTR_VALUE_CACHE_STATUS_NOT_CONFIGURED, nullptr, "available"},
        {"absent", nullptr, nullptr, ATTR_VALUE_UNAVAILABLE_REASON_CACHE_STATUS_NOT_OK},
        {"absent on a missing controller", nullptr, ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT, "available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set(controller_, ATTR_NAME_CACHE_STATUS, c.cacheStatus);
        set(controller_, ATTR_NAME_CONTROLLER_STATE, c.state);
        EXPECT_EQ(reasonOf(FilterCacheStatus().Apply(drive_)), c.reason);
    }
    // This drive is never added to a parent, so no controller can be found from it, and the filter
    // gives a reason of its own for that and not the cache one.
    const Core::DevicePtr lonely(new Schema::LogicalDrive(1, OstrelDeviceRecord(), false, Common::string()));
    EXPECT_EQ(reasonOf(FilterCacheStatus().Apply(lonely)), ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED);
    // The controller still carries what the last row left: no cache status and the state "not
    // present".
    EXPECT_EQ(reasonOf(FilterIsVirtualStateCacheEmpty().Apply(drive_)), "available");
}

} // namespace
