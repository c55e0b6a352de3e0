#include "tests/support/ModuleStateReset.h"

#include "operations/settings/BootTablesReset.h"
#include "operations/settings/ReservedSubsystemId.h"
#include "platform/firmware/FirmwareControl.h"
#include "platform/health/HealthControl.h"
#include "platform/kernel/DeviceNamesControl.h"
#include "platform/kernel/SystemControl.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Beside the module's state, the settings cases change the system's stand-ins (the device names and
// the health driver's open count, the firmware table, the system module's exports) and what the boot settings read from them once.
class SystemStateReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override
    {
        kernel::control::resetDevices();
        health::control::reset();
        firmware::control::reset();
        kernel::control::resetSystem();
        ::unsetenv(Collection::kReservedBootVendorVariable);
        Collection::ForgetSystemProbesForTests();
        Collection::UnloadBootTablesForTests();
    }
};

const bool installed = [] {
    ModuleStateReset::installBeforeEveryCase();
    testing::UnitTest::GetInstance()->listeners().Append(new SystemStateReset());
    return true;
}();

} // namespace
