/*
 * Checks that the cached wrappers pass straight through to the library: arguments arrive
 * unchanged, repeated calls arrive again, and the library's status comes back as it is. The tests
 * call the wrappers on a simulated library and compare its request log with what was passed; the
 * gateway's cache flags are the one argument expected to have no effect.
 */
#include "SimulatedLibrary.h"

#include "transport/cache/CachedOstrelControlObject.h"
#include "transport/cache/CachedOstrelWrappers.h"

#include <gtest/gtest.h>

namespace TransportTest {
namespace {

using LibraryRoadTest = SimulatedLibrary;

struct BmicRecord {
    // Points at the arrays of the same object, so a copied BmicRecord would still refer to the
    // buffers of the original; use it in place.
    OSTREL_BMIC_REQUEST record{};
    unsigned char data[512] = {};
    unsigned char sense[32] = {};

    BmicRecord()
    {
        record.opcode = 0x64;
        record.data = data;
        record.dataLength = sizeof data;
        record.sense = sense;
        record.senseLength = sizeof sense;
    }
};

TEST_F(LibraryRoadTest, GatewayHandsTheLibraryEverythingButTheCacheFlags)
{
    // No flag, each bit alone and three together: each time one request must reach the library, so
    // no flag may answer from memory.
    for (uint32_t flags : {0u, 1u, 2u, 4u, 7u}) {
        SCOPED_TRACE(flags);
        OstrelSim::clearRequestLog();
        BmicRecord request;
        uint32_t length = sizeof request.record;
        const uint32_t status = CachedOstrelControlObject(permittingController(), OSTREL_CONTROL_BMIC,
                                                          OSTREL_DIRECTION_IN, flags, &request.record, &length, 0, 0);
        EXPECT_EQ(status, OSTREL_STATUS_SUCCESS);
        const auto sent = controlRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].code, OSTREL_CONTROL_BMIC);
        EXPECT_EQ(sent[0].direction, OSTREL_DIRECTION_IN);
        EXPECT_EQ(sent[0].length, sizeof request.record);
        EXPECT_EQ(sent[0].opcode, 0x64);
        EXPECT_EQ(request.record.scsiStatus, 0);
    }
}

TEST_F(LibraryRoadTest, GatewayReturnsTheLibraryStatusUnchanged)
{
    // Underrun and overrun must not be turned into success here; what they mean is left to the
    // command that sent the request.
    const uint32_t statuses[] = {OSTREL_STATUS_BUFFER_UNDERRUN, OSTREL_STATUS_BUFFER_OVERRUN, 0x8000ABCD};
    for (uint32_t libraryStatus : statuses) {
        SCOPED_TRACE(libraryStatus);
        OstrelSim::clearFaults();
        failControl(OSTREL_CONTROL_BMIC, libraryStatus);
        BmicRecord request;
        uint32_t length = sizeof request.record;
        EXPECT_EQ(CachedOstrelControlObject(permittingController(), OSTREL_CONTROL_BMIC, OSTREL_DIRECTION_IN, 0,
                                            &request.record, &length, 0, 0),
                  libraryStatus);
    }
}

TEST_F(LibraryRoadTest, WrappersPassEveryArgumentThroughAndAnswerWhatTheLibraryAnswers)
{
    void *collection = nullptr;
    EXPECT_EQ(CachedOstrelOpenObject(nullptr, OSTREL_CLASS_ARRAY_CONTROLLERS, &collection, 0, 0),
              OSTREL_STATUS_SUCCESS);
    // Same arguments as before; the second log entry proves that the answer was not replayed.
    EXPECT_EQ(CachedOstrelOpenObject(nullptr, OSTREL_CLASS_ARRAY_CONTROLLERS, &collection, 0, 0),
              OSTREL_STATUS_SUCCESS);
    void *child = nullptr;
    EXPECT_EQ(CachedOstrelEnumObject(collection, OSTREL_CLASS_MEMBER, 2, &child, 0, 0), OSTREL_STATUS_NO_MORE_OBJECTS);
    // The status for non-zero reserved arguments is not fixed here, just that the wrapper returns
    // what the simulator logged.
    const uint32_t reservedAnswer = CachedOstrelEnumObject(collection, OSTREL_CLASS_MEMBER, 0, &child, 7, 9);
    EXPECT_EQ(reservedAnswer, OstrelSim::requestLog().back().result);
    OSTREL_HOST_DEVICE_INFO info{};
    uint32_t length = sizeof info;
    EXPECT_EQ(CachedOstrelGetObjectInfo(permittingController(), OSTREL_INFO_HOST_DEVICE, 0, &info, &length),
              OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(info.busType, 2u);
    unsigned char nothing[10] = {};
    uint32_t rescanLength = sizeof nothing;
    EXPECT_EQ(CachedOstrelSetObjectInfo(permittingController(), OSTREL_SET_RESCAN, 0, nothing, &rescanLength),
              OSTREL_STATUS_SUCCESS);

    const auto log = OstrelSim::requestLog();
    // Two opens, two enumerations, one get and one set; the indexes below depend on this order of
    // calls.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].code, OSTREL_CLASS_ARRAY_CONTROLLERS);
    EXPECT_EQ(log[1].code, OSTREL_CLASS_ARRAY_CONTROLLERS);
    EXPECT_EQ(log[2].index, 2u);
    EXPECT_EQ(log[3].reserved1, 7u);
    EXPECT_EQ(log[3].reserved2, 9u);
    EXPECT_EQ(log[4].function, OstrelSim::Function::GetObjectInfo);
    EXPECT_EQ(log[4].length, sizeof info);
    EXPECT_EQ(log[5].function, OstrelSim::Function::SetObjectInfo);
    EXPECT_EQ(log[5].code, OSTREL_SET_RESCAN);
    EXPECT_EQ(log[5].length, 10u);
}

} // namespace
} // namespace TransportTest
