#include "StubDevices.h"

#include "core/DeviceEventPublisher.h"
#include "core/EventSourceTable.h"
#include "core/OperationRegistrationReset.h"

#include <gtest/gtest.h>

namespace {

// The registration tables, the reenumeration subscribers and the stub types' operation lists live as
// long as the process: every case of this program starts from them empty, as in a process of its own.
class ProcessStateReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override
    {
        Core::ClearOperationRegistrationForTests();
        Core::eventSourceTable().clear();
        Core::deviceEventPublisher()->ClearSubscribersForTests();
        DeviceOperationRegistry<Stub::Root>::GetOperationList()->clear();
        DeviceOperationRegistry<Stub::Composite>::GetOperationList()->clear();
        DeviceOperationRegistry<Stub::Leaf>::GetOperationList()->clear();
    }
};

const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateReset());
    return true;
}();

} // namespace
