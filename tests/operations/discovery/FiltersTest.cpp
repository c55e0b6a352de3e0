/*
 * Checks the filters that decide whether an operation is available for a device, by asking them
 * about small hand-built device trees instead of a simulated fleet. Helper functions create
 * controllers, storage systems and drives with chosen attributes and hang them below a module
 * root. Each test lists cases that pair a tree with the expected reason for refusal, and
 * expectAnswers builds each tree, applies the filter and compares the answer. The cases also
 * settle where a filter looks, whether up from the device or only at and below it, and what it
 * answers when an attribute is missing.
 */
#include "operations/common/FilterControllerStatus.h"
#include "operations/discovery/FilterControllerStatusHBAMode.h"
#include "operations/discovery/FilterIsHostModeController.h"
#include "operations/discovery/FilterIsKVZ2Controller.h"
#include "operations/discovery/FilterSASControllerFeatures.h"
#include "operations/common/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/ModRoot.h"
#include "schema/PhysicalDrive.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<const char *, const char *>>;

// A small tree below a module root and the device of it that a filter is asked about; the root
// holds the tree alive, and devices reach their parents only inside such a tree.
struct Scene {
    Core::DevicePtr top;
    Core::DevicePtr asked;
};

Core::DevicePtr root()
{
    return (new Schema::ModRoot())->GetSharedThis();
}

// Sets the handle alone, from a plain number that serves as a mark and points to no real object.
// Nothing here may dereference it.
OstrelDeviceRecord record(std::uintptr_t handle)
{
    OstrelDeviceRecord made;
    made.handle = reinterpret_cast<void *>(handle);
    return made;
}

// Carries just the attributes that a case passes in, so a missing status, name or firmware version
// can be tested by leaving it out. Controllers made here share one handle value and are told apart
// by the identity text.
Core::DevicePtr controller(const char *identity, const Attributes &attributes, bool sasFeatures = false)
{
    const unsigned char option = 0;
    const unsigned short maxLogical = 32;
    const unsigned short maxPhysical = 128;
    auto *made =
        new Schema::ArrayController(record(0x100000001), option, maxLogical, maxPhysical, Common::string(identity));
    Common::copy_ptr<_IDENTIFY_CONTROLLER> reply;
    // Bit 0x20 is what makes a controller count as having the SAS features in these tests; with
    // 0x00 the filter refuses it.
    reply->bMoreControllerFlags = sasFeatures ? 0x20 : 0x00;
    made->SetIdentifyFlags(reply);
    for (const auto &attribute : attributes)
        made->SetAttribute(Core::Attribute(attribute.first, attribute.second));
    return Core::DevicePtr(made);
}

// The texts given to the constructor are the same for every system. A case that needs the name
// attribute passes it in the list, as the host mode cases do.
Core::DevicePtr storageSystem(const Attributes &attributes)
{
    const unsigned short maxLogical = 32;
    const unsigned short maxPhysical = 128;
    Core::DevicePtr made(new Schema::StorageSystem(record(0x200000001), maxLogical, maxPhysical, Common::string("S"),
                                                   Common::string("BOX"), Common::string(ATTR_VALUE_BUS_TYPE_FIBRE)));
    for (const auto &attribute : attributes)
        made->SetAttribute(Core::Attribute(attribute.first, attribute.second));
    return made;
}

Core::DevicePtr drive()
{
    return Core::DevicePtr(new Schema::PhysicalDrive(record(0), 1, 0));
}

// Returning the child lets calls nest: add(add(system, each), drive()) puts a controller below the
// system, a drive below that controller, and yields the drive.
Core::DevicePtr add(const Core::DevicePtr &parent, const Core::DevicePtr &child)
{
    parent->AddChildDevice(child);
    return child;
}

// A storage system holding the controllers; the filter is asked about a drive of the last one.
Scene systemWith(const Attributes &systemAttributes, const std::vector<Core::DevicePtr> &controllers)
{
    Core::DevicePtr top = root();
    Core::DevicePtr system = add(top, storageSystem(systemAttributes));
    // With no controllers the loop does not run and the storage system itself is the device asked
    // about. The cases for controllers not yet discovered depend on this.
    Core::DevicePtr asked = system;
    // Every controller gets a drive, but each turn overwrites the result, so for controllers A and
    // B the drive below B remains.
    for (const Core::DevicePtr &each : controllers)
        asked = add(add(system, each), drive());
    return {top, asked};
}

// The device sits directly below the root and is itself the one asked about, so there is no
// storage system above it.
Scene lone(const Core::DevicePtr &device)
{
    Core::DevicePtr top = root();
    return {top, add(top, device)};
}

struct Case {
    const char *name;
    // A function rather than a finished scene, so that each tree is built when its case runs and
    // is released before the next one.
    std::function<Scene()> scene;
    const char *reason; // null: available
};

// One filter object answers all the cases in turn, so an answer must not depend on the devices it
// saw before.
void expectAnswers(Core::Filter &filter, const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The scene has to stay in scope through the checks, since its root keeps the parents of
        // the asked device alive.
        Scene scene = c.scene();
        Core::FilterReturn answer = filter.Apply(scene.asked);
        EXPECT_EQ(answer.IsAvailable(), c.reason == nullptr);
        // A reason goes with a refusal and only with a refusal. An available answer must lack the
        // attribute, and reading it then gives an empty text.
        EXPECT_EQ(answer.HasAttribute(ATTR_NAME_UNAVAILABLE_REASON), c.reason != nullptr);
        EXPECT_STREQ(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(), c.reason == nullptr ? "" : c.reason);
    }
}

const std::pair<const char *, const char *> statusOk{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK};
const std::pair<const char *, const char *> statusNotOk{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_NOT_OK};
const std::pair<const char *, const char *> notPresent{ATTR_NAME_CONTROLLER_STATE,
                                                       ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT};

// The status counts only for a controller that is present: marked as not present, one with a bad
// status or with none at all does not block. For a present controller a missing status is as bad
// as one that is not OK. Having no controller to judge gives a different reason from having a bad
// one.
TEST(FiltersTest, ControllerStatus)
{
    FilterControllerStatus filter;
    expectAnswers(
        filter,
        {
            {"all controllers OK",
             [] {
                 return systemWith({}, {controller("A", {statusOk}), controller("B", {statusOk})});
             },
             nullptr},
            {"a controller not OK but not present",
             [] {
                 return systemWith({}, {controller("A", {statusOk}), controller("B", {statusNotOk, notPresent})});
             },
             nullptr},
            {"no status at all but not present", [] { return systemWith({}, {controller("A", {notPresent})}); },
             nullptr},
            {"a controller not OK",
             [] {
                 return systemWith({}, {controller("A", {statusOk}), controller("B", {statusNotOk})});
             },
             ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK},
            {"a controller without status", [] { return systemWith({}, {controller("A", {})}); },
             ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK},
            {"a storage system without controllers yet", [] { return systemWith({}, {}); },
             ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED},
            {"a drive outside any controller", [] { return lone(drive()); },
             ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED},
        });
}

TEST(FiltersTest, SASControllerFeaturesLookAtOrBelowTheDeviceOnly)
{
    FilterSASControllerFeatures filter;
    expectAnswers(
        filter,
        {
            {"a controller with the features", [] { return lone(controller("A", {}, true)); }, nullptr},
            {"a controller without them", [] { return lone(controller("A", {}, false)); },
             ATTR_VALUE_UNAVAILABLE_REASON_SAS_FEATURES_NOT_SUPPORTED},
            {"a storage system holding such a controller",
             [] {
                 Scene scene = systemWith({}, {controller("A", {}, true)});
                 // The only child of the root is the storage system, so this asks about the system
                 // instead of the drive that systemWith picked.
                 return Scene{scene.top, *scene.top->BeginChildren()};
             },
             nullptr},
            {"only the first controller below counts",
             [] {
                 // The second controller has the features and the first does not, yet the answer
                 // is a refusal: the search stops at the first controller it finds.
                 Scene scene = systemWith({}, {controller("A", {}, false), controller("B", {}, true)});
                 return Scene{scene.top, *scene.top->BeginChildren()};
             },
             ATTR_VALUE_UNAVAILABLE_REASON_SAS_FEATURES_NOT_SUPPORTED},
            {"a drive below a controller with the features", [] { return systemWith({}, {controller("A", {}, true)}); },
             ATTR_VALUE_UNAVAILABLE_REASON_SAS_FEATURES_NOT_SUPPORTED},
        });
}

std::pair<const char *, const char *> named(const char *name)
{
    return {ATTR_NAME_CONTROLLER_NAME, name};
}

// A controller that has no name yet passes, whereas one with an unlisted name is refused. The
// drive asked about is below the last controller, but the first one decides: with the unlisted
// name on A and an accepted one on B, the answer is a refusal.
TEST(FiltersTest, SecondGenerationAccessControl)
{
    FilterIsKVZ2Controller filter;
    std::vector<Case> cases = {
        {"a controller without a name yet", [] { return systemWith({}, {controller("A", {})}); }, nullptr},
        {"another name", [] { return systemWith({}, {controller("A", {named("ATTR_VALUE_CONTROLLER_NAME_OTHER")})}); },
         ATTR_VALUE_UNAVAILABLE_REASON_KVZ_NOT_SUPPORTED},
        {"only the first controller counts",
         [] {
             return systemWith({}, {controller("A", {named("ATTR_VALUE_CONTROLLER_NAME_OTHER")}),
                                    controller("B", {named(ATTR_VALUE_CONTROLLER_NAME_HALQUIN)})});
         },
         ATTR_VALUE_UNAVAILABLE_REASON_KVZ_NOT_SUPPORTED},
        {"no controller yet", [] { return systemWith({}, {}); },
         ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED},
    };
    // The accepted names differ in nothing but the name, so their cases are generated. The lambda
    // must capture the name by value, because it runs in expectAnswers, after this loop and its
    // variable are gone.
    for (const char *name : {ATTR_VALUE_CONTROLLER_NAME_DOLVANE_CL, ATTR_VALUE_CONTROLLER_NAME_HALQUIN,
                             ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL, ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS})
        cases.push_back({name, [name] { return systemWith({}, {controller("A", {named(name)})}); }, nullptr});
    expectAnswers(filter, cases);
}

std::pair<const char *, const char *> firmware(const char *version)
{
    return {ATTR_NAME_FIRMWARE_VERSION, version};
}

// Gives the storage system a name that does not qualify by itself. Without any name the filter
// refuses, so cases about the controller need this one in place.
const std::pair<const char *, const char *> boxName{ATTR_NAME_STORAGE_SYSTEM_NAME,
                                                    "ATTR_VALUE_STORAGE_SYSTEM_NAME_OTHER"};

// There are three ways to qualify: the storage system's name, one controller name at any firmware
// version, and another controller name from version 2.15 on. The attributes must exist even where
// their value plays no part: without a firmware version, the name that passes at any version is
// refused.
TEST(FiltersTest, HostModes)
{
    FilterIsHostModeController filter;
    const char *reason = ATTR_VALUE_UNAVAILABLE_REASON_HOST_MODES_NOT_SUPPORTED;
    // Keeps everything but the version fixed, so the five cases that use it differ in the version
    // alone.
    auto dolvaneEl = [](const char *version) {
        return systemWith({boxName},
                          {controller("A", {named(ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL), firmware(version)})});
    };
    // The bound lies between 2.14, which is refused, and 2.15, which passes. 2.1 counts as lower
    // than 2.15, and an empty version is refused like one that is too low.
    expectAnswers(
        filter,
        {
            {"the third name at 2.15", [=] { return dolvaneEl("2.15"); }, nullptr},
            {"the third name at 3.00", [=] { return dolvaneEl("3.00"); }, nullptr},
            {"the third name at 2.1", [=] { return dolvaneEl("2.1"); }, reason},
            {"the third name at 2.14", [=] { return dolvaneEl("2.14"); }, reason},
            {"the third name with an empty version", [=] { return dolvaneEl(""); }, reason},
            {"the first name at any version",
             [] {
                 return systemWith({boxName},
                                   {controller("A", {named(ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS), firmware("0.1")})});
             },
             nullptr},
            {"the storage system's name",
             [] {
                 // Neither the controller's name nor its version 1 would qualify here, so the
                 // storage system's name alone carries the answer.
                 return systemWith({{ATTR_NAME_STORAGE_SYSTEM_NAME, ATTR_VALUE_STORAGE_SYSTEM_NAME_NESK_ORRA}},
                                   {controller("A", {named("ATTR_VALUE_CONTROLLER_NAME_OTHER"), firmware("1")})});
             },
             nullptr},
            {"a controller without a firmware version",
             [] { return systemWith({boxName}, {controller("A", {named(ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS)})}); },
             reason},
            {"a storage system without a name",
             [] {
                 // Name and version would do, but the storage system has no name attribute, and
                 // that alone leads to the refusal.
                 return systemWith({},
                                   {controller("A", {named(ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS), firmware("9")})});
             },
             reason},
            {"a controller outside a storage system",
             [] {
                 // Here lone returns the controller as the asked device, and a drive is added
                 // below it, so the filter finds a qualifying controller on the way up but no
                 // storage system. The reason is still the one for unsupported host modes.
                 Scene scene = lone(controller("A", {named(ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS), firmware("9")}));
                 return Scene{scene.top, add(scene.asked, drive())};
             },
             reason},
        });
}

TEST(FiltersTest, HostBusAdapterMode)
{
    FilterControllerStatusHBAMode filter;
    // The second value below is merely a text different from the one that means enabled.
    const std::pair<const char *, const char *> hbaMode{ATTR_NAME_HBA_MODE_ENABLED, ATTR_VALUE_HBA_MODE_ENABLED_TRUE};
    const std::pair<const char *, const char *> notHbaMode{ATTR_NAME_HBA_MODE_ENABLED,
                                                           "ATTR_VALUE_HBA_MODE_ENABLED_FALSE"};
    expectAnswers(filter, {
                              {"no controller in that mode",
                               [=] {
                                   // Controller B has no mode attribute at all, which counts as
                                   // not being in the mode.
                                   return systemWith({}, {controller("A", {notHbaMode}), controller("B", {})});
                               },
                               nullptr},
                              {"one of two in that mode",
                               [=] {
                                   // One controller in the mode is enough for a refusal, even
                                   // though the other is not in it.
                                   return systemWith({}, {controller("A", {notHbaMode}), controller("B", {hbaMode})});
                               },
                               ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE},
                              {"a controller's status plays no part",
                               [=] { return systemWith({}, {controller("A", {statusNotOk})}); }, nullptr},
                              {"no controller yet", [] { return systemWith({}, {}); },
                               ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED},
                          });
}

} // namespace
