#include "bench/support/LibraryBringUp.h"

#include "module/DeviceFactory.h"
#include "module/RegisterWriteOperations.h"

#include "core/DeviceFinder.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const kLayoutOperations[] = {OPERATION_WRITE_EXPAND_ARRAY, OPERATION_WRITE_SHRINK_ARRAY,
                                         OPERATION_WRITE_REMOVE_ARRAY_GAPS, OPERATION_WRITE_ALIGN_LOGICAL_DRIVES};

// "offered", the reason the device gives for not offering it, or "(absent)".
std::string offerOf(const Core::DevicePtr &device, const char *operation)
{
    if (device->HasOperation(operation))
        return "offered";
    const Common::shared_ptr<Core::AttributeSource> refused = device->GetUnavailableOperation(operation);
    return refused.get() == nullptr ? "(absent)" : refused->GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str();
}

// The built-in fleet's arrays, discovered by the whole library, each with what it offers of the
// operations that change an array's drives or lay its logical drives out again, and why not.
TEST(DefaultFleetArrayLayout, EachArraySaysWhichLayoutChangesItOffersAndWhyNot)
{
    OstrelSim::reset();
    bringUpWholeLibrary();
    Operations::RegisterWriteOperations();
    for (const char *operation : kLayoutOperations)
        Core::attachOperation(ATTR_VALUE_TYPE_ARRAY, operation);
    const Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    Core::DeviceList arrays;
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    finder.FindAll(arrays, Core::DeviceFinder::SCOPE_DESCENDANTS);
    std::vector<std::string> offers;
    for (const Core::DevicePtr &array : arrays) {
        std::string line = array->GetUniqueId().c_str();
        for (const char *operation : kLayoutOperations)
            line += std::string(" ") + operation + "=" + offerOf(array, operation);
        offers.push_back(line);
    }
    // The fleet's controllers report no transformation cache: nothing can be laid out again, and
    // alignment is off.
    const std::string refused =
        std::string(" ") + OPERATION_WRITE_EXPAND_ARRAY + "=" + ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO +
        " " + OPERATION_WRITE_SHRINK_ARRAY + "=" + ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO + " " +
        OPERATION_WRITE_REMOVE_ARRAY_GAPS + "=" + ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO + " " +
        OPERATION_WRITE_ALIGN_LOGICAL_DRIVES + "=" + ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE;
    EXPECT_EQ(offers, (std::vector<std::string>{"AC:SIMCTL0001,A:0" + refused, "AC:SIMCTL0001,A:1" + refused,
                                                "SS:SIMBOX0001,A:0" + refused}));
    OstrelSim::reset();
}

} // namespace
