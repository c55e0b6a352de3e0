/*
 * Builds small device trees and runs one operation on them. A test makes a root, hangs a device
 * with prepared attributes below it, and lets performedText run the operation, check the result
 * and read one attribute back.
 */
#include "PresentationScene.h"

#include "tests/support/DiscoveryScene.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/ModRoot.h"

#include <gtest/gtest.h>

#include <set>

namespace PresentationScene {

Core::DevicePtr newRoot()
{
    // A root owns itself: every pointer to it comes from GetSharedThis.
    return (new Schema::ModRoot())->GetSharedThis();
}

Core::DevicePtr below(const Core::DevicePtr &parent, Core::Device *device, const Attributes &attributes)
{
    // The shared pointer takes ownership of the raw device here.
    Core::DevicePtr child(device);
    for (const auto &[name, value] : attributes)
        Core::AttributePublisher::Publish(*child, Core::Attribute(name, value.c_str()));
    EXPECT_TRUE(parent->AddChildDevice(child));
    return child;
}

std::string performedText(const Core::DevicePtr &device, Core::DeviceOperation *operation, const char *attribute)
{
    const Core::OperationReturn result = device->Perform(Core::DeviceOperationPtr(operation));
    std::set<std::string> names;
    // Names are compared as a whole set, so an extra attribute in the result fails the test as
    // surely as a missing one.
    for (auto it = result.BeginAttributes(); it != result.EndAttributes(); ++it)
        names.insert(it->first.c_str());
    EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(names, (std::set<std::string>{ATTR_NAME_STATUS, ATTR_NAME_UNIQUE_ID, ATTR_NAME_OPERATION_NAME}));
    return DiscoveryScene::attributeOrAbsent(device, attribute);
}

} // namespace PresentationScene
