/*
 * Puts the module's process-wide state back to its starting values, in two layers. The lower layer
 * resets the simulated library, device tree, event tables, status rows and switches. The upper
 * layer runs the lower one first, then empties the operation lists, registrations and attachments
 * and counts the run. A test listener calls the upper layer as each case starts.
 */
#include "tests/support/ModuleStateReset.h"

#include "bench/support/LibraryBringUp.h"
#include "core/DeviceEventPublisher.h"
#include "core/EventSourceTable.h"
#include "core/ModuleSwitches.h"
#include "core/OperationRegistrationReset.h"
#include "core/WriteLedger.h"
#include "module/DeviceFactoryReset.h"
#include "operations/discovery/switches/BusRescanSwitch.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "operations/discovery/switches/DiscoveryMask.h"
#include "operations/discovery/switches/SwitchVocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/ModRootReset.h"
#include "schema/OperationListsReset.h"
#include "transport/SCSIStatus.h"

#include <gtest/gtest.h>

namespace ModuleStateReset {

namespace {

void restoreDiscoverySwitches()
{
    Operations::SetBusRescanEnabled(true);
    for (int flag = 0; flag < CapabilityMask::FLAG_COUNT; ++flag)
        CapabilityMask::Set(static_cast<CapabilityMask::Flag>(flag), false);
    DiscoveryMask::Replace(ATTR_VALUE_MASK_TYPE_DISABLED);
}

// Counts full restores only: restoreKeepingOperations() leaves the operation lists filled, so it
// must not change this number.
unsigned long restoreCount = 0;

// googletest reports a case's start before constructing its fixture, so what a constructor or
// SetUp builds is not wiped.
class BeforeEveryCase : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { restore(); }
};

} // namespace

void restore()
{
    restoreKeepingOperations();
    Schema::ClearOperationListsForTests();
    Core::ClearOperationRegistrationForTests();
    forgetLibraryAttachmentForTests();
    ++restoreCount;
}

void restoreKeepingOperations()
{
    OstrelSim::reset();
    // The root goes first: its devices share the operation lists.
    Core::DropRootForTests();
    Schema::ResetRootCounterForTests();
    Core::eventSourceTable().clear();
    Core::deviceEventPublisher()->ClearSubscribersForTests();
    SCSIStatus::restoreBuiltInRowsForTests();
    Core::setModuleSwitches(false, false);
    Core::WriteLedger::SetRefresh(nullptr);
    restoreDiscoverySwitches();
}

unsigned long restores()
{
    return restoreCount;
}

bool installBeforeEveryCase()
{
    // The listener list takes ownership of the object, so nothing here deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new BeforeEveryCase());
    return true;
}

} // namespace ModuleStateReset
