/*
 * Checks that the filter reports a controller as available unless a write is waiting in its
 * virtual state, in which case the answer carries the unsaved-commands reason. The fleet is loaded
 * once; each case then sets the cache options, enumerates again, optionally sends a write through
 * the controller's handle and applies the filter. The options outlive a single call, so the test
 * sets them afresh for each case and switches them off at the end.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/FilterIsVirtualStateCacheEmpty.h"
#include "operations/common/Vocabulary.h"

#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/cache/CachedOstrelCacheSettings.h"
#include "transport/cache/CachedOstrelControlObject.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr uint8_t kOn = 2;
constexpr uint8_t kOff = 1;

// The first byte switches the cache, the second the virtual state, and the last two stay on. For
// example, setOptions(true, false) passes {2, 1, 2, 2}.
void setOptions(bool cache, bool virtualState)
{
    std::array<uint8_t, 4> options = {cache ? kOn : kOff, virtualState ? kOn : kOff, kOn, kOn};
    ASSERT_EQ(CachedOstrelSetCacheOptions(options.data()), OSTREL_STATUS_SUCCESS);
}

// A controller write of the MNP delay, deferred while the virtual state is on.
void writeMnpDelay(void *handle)
{
    uint8_t payload[2] = {30, 0};
    uint8_t sense[32] = {};
    OSTREL_BMIC_REQUEST record{};
    record.opcode = 0x62;
    record.data = payload;
    record.dataLength = sizeof payload;
    record.sense = sense;
    record.senseLength = sizeof sense;
    uint32_t length = sizeof record;
    CachedOstrelControlObject(handle, OSTREL_CONTROL_BMIC, OSTREL_DIRECTION_OUT, 0, &record, &length, 0, 0);
}

// Folds the answer into one string, so a case can expect either "available" or a reason in the
// same field.
std::string reasonOf(const Core::FilterReturn &answer)
{
    if (answer.IsAvailable())
        return "available";
    return answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str();
}

TEST(FilterIsVirtualStateCacheEmptyTest, UnsavedWritesOfTheControllerMakeItUnavailable)
{
    struct Case {
        const char *name;
        bool cache;
        bool virtualState;
        bool write;
        const char *reason;
    };
    // The first case writes as well: with cache and virtual state off, the write is not held back
    // and must not block the controller.
    const Case cases[] = {
        {"cache off", false, false, true, "available"},
        {"virtual state off", true, false, false, "available"},
        {"nothing pending", true, true, false, "available"},
        {"a deferred write", true, true, true, ATTR_VALUE_UNAVAILABLE_REASON_VIRTUAL_STATE_HAS_UNSAVED_COMMANDS},
    };
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(""));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Goes through both-off first, so each case switches to its options from the same setting.
        setOptions(false, false);
        setOptions(c.cache, c.virtualState);
        DiscoveryScene::reenumerate();
        const Core::DevicePtr controller = DiscoveryScene::firstController();
        ASSERT_NE(controller.get(), nullptr);
        auto *facet = dynamic_cast<ConcreteBMICDevice *>(controller.get());
        ASSERT_NE(facet, nullptr);
        // The write has to follow the options, which decide whether it is deferred, and precede
        // the filter, which looks for it.
        if (c.write)
            writeMnpDelay(facet->getHandle());
        EXPECT_EQ(reasonOf(FilterIsVirtualStateCacheEmpty().Apply(controller)), c.reason);
    }
    setOptions(false, false);
}

} // namespace
