/*
 * Drives the device handle class and the health driver lookup against a simulated kernel. Each
 * case clears the kernel's device table, may register a driver under a bare name, and opens it by
 * a path; the kernel's counters then show whether handles and memory locks were given back. That
 * table outlives a test, so the reset has to come before the registration.
 */
#include "InstallScene.h"

#include "install/CDeviceHandle.h"
#include "platform/kernel/DeviceNamesControl.h"
#include "platform/kernel/SystemControl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using installtest::InstallScene;

// A health driver that answers code 1 by copying its input to its output.
void registerHealthDriver()
{
    kernel::registerDevice(u"Zovhlth", [](std::uint32_t code, const void *input, std::size_t inputSize, void *output,
                                          std::size_t outputSize, std::uint32_t &returned) {
        // A refusal leaves the returned count untouched, so the 0 that the request test expects
        // there is written by the calling side.
        if (code != 1 || inputSize > outputSize)
            return false;
        // Input and output may be the same buffer, which memcpy would not allow.
        std::memmove(output, input, inputSize);
        returned = static_cast<std::uint32_t>(inputSize);
        return true;
    });
}

TEST(CDeviceHandle, FindsTheHealthDriverByTheSystemsDeviceName)
{
    struct Case {
        const char *name;
        bool registered;
        std::uint32_t suites;
        int present;
    };
    const Case cases[] = {
        {"no health driver", false, 0, 0},
        {"the health driver", true, 0, 1},
        {"the health driver on a terminal server", true, 0x10, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        kernel::control::resetDevices();
        if (c.registered)
            registerHealthDriver();
        kernel::SystemProfile profile;
        profile.suiteMask = c.suites;
        kernel::control::setSystemProfile(profile);
        EXPECT_EQ(openHealthDriver(), c.present);
        EXPECT_EQ(kernel::control::openDeviceHandles(), 0u) << "the device is closed again";
    }
}

TEST(CDeviceHandle, LocksEachBufferOfARequestOnceForItsLength)
{
    struct Case {
        const char *name;
        bool sameBuffer;
        std::uint32_t code;
        int answer;
        std::uint32_t locks;
    };
    const Case cases[] = {
        {"separate buffers", false, 1, 1, 2},
        {"one buffer both ways", true, 1, 1, 1},
        {"a refused request", false, 2, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kernel::control::resetDevices();
        registerHealthDriver();
        CDeviceHandle device;
        // The driver is registered as Zovhlth, so this open also needs the GLOBAL prefix to be
        // accepted and letter case to be ignored.
        ASSERT_EQ(device.Open(u"\\\\.\\GLOBAL\\zovhlth"), 1);
        char input[4] = {'a', 'b', 'c', 'd'};
        char output[8] = {};
        // Starting at 99 shows that a refused request sets the count to 0.
        std::uint32_t returned = 99;
        void *out = c.sameBuffer ? static_cast<void *>(input) : static_cast<void *>(output);
        EXPECT_EQ(device.IoControlWithCount(c.code, out, 4, input, 4, &returned), c.answer);
        EXPECT_EQ(returned, c.answer != 0 ? 4u : 0u);
        EXPECT_EQ(kernel::control::memoryLocksTaken(), c.locks);
        // Locks must also be released after a refused request.
        EXPECT_EQ(kernel::control::memoryLocksHeld(), 0u);
        device.Close();
        EXPECT_EQ(device.IsOpen(), 0);
        EXPECT_EQ(device.IoControl(1, output, 4, input, 4), 0) << "a closed handle sends nothing";
    }
}

TEST(CDeviceHandle, OpensOnlyDeviceNames)
{
    kernel::control::resetDevices();
    registerHealthDriver();
    CDeviceHandle device;
    // In order: no device prefix, a file path, an unregistered device, and a prefix with no name
    // after it.
    for (const char16_t *path : {u"Zovhlth", u"C:\\Zovhlth", u"\\\\.\\Other", u"\\\\.\\Global\\"}) {
        EXPECT_EQ(device.Open(path), 0);
        EXPECT_EQ(device.GetHandle(), kernel::invalidDeviceHandle);
    }
}

} // namespace
