#include "StubDevices.h"

#include "core/DeviceEventPublisher.h"
#include "core/EventSourceTable.h"
#include "core/ModuleSwitches.h"
#include "core/OperationRegistrationReset.h"

#include <gtest/gtest.h>

namespace {

// The registration tables, the reenumeration subscribers, the stub types' operation lists and the
// module's debug switches live as long as the process: every case of this program starts from them
// empty and off, as in a process of its own.
class ProcessStateReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override
    {
        Core::ClearOperationRegistrationForTests();
        Core::eventSourceTable().clear();
        Core::deviceEventPublisher()->ClearSubscribersForTests();
        Core::setModuleSwitches(false, false);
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
