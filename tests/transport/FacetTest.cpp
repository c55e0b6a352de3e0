/*
 * Checks the concrete facets against the simulated library: how each turns a request into a
 * library call, which outcome fields it fills in, and what it refuses before anything is sent.
 * Most tests go through sendThrough and compare the marked fields and the request log with what is
 * expected. The tests on rescanning and learnt transfer sizes use the device classes directly.
 * Faults and log entries pile up in the simulator, so loops clear them before each send.
 */
#include "FacetSend.h"
#include "SimulatedLibrary.h"

#include "transport/ConcreteBMICDevice.h"
#include "transport/ConcretePassThruDevice.h"
#include "transport/ConcreteQAVNDevice.h"
#include "transport/ConcreteSCSIDevice.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstring>
#include <thread>
#include <vector>

namespace TransportTest {
namespace {

using FacetTest = SimulatedLibrary;

// The order has to be that of the enumeration, because the tables of expected directions are
// indexed by the facet's value.
constexpr Facet kFacets[] = {Facet::Bmic, Facet::Scsi, Facet::PassThrough, Facet::C5, Facet::Ostrel};

// The 0xC5 wrapper and the 16-byte block have no control code of their own; they travel in SCSI
// requests and so share the default.
uint32_t controlCodeOf(Facet facet)
{
    switch (facet) {
    case Facet::Bmic:
        return OSTREL_CONTROL_BMIC;
    case Facet::PassThrough:
        return OSTREL_CONTROL_PASSTHRU;
    default:
        return OSTREL_CONTROL_SCSI;
    }
}

// Groups the facets as controlCodeOf does. The two must change together, since the library is
// given a code along with the size of the matching record.
uint32_t recordLengthOf(Facet facet)
{
    switch (facet) {
    case Facet::Bmic:
        return sizeof(OSTREL_BMIC_REQUEST);
    case Facet::PassThrough:
        return sizeof(OSTREL_PASSTHRU_REQUEST);
    default:
        return sizeof(OSTREL_SCSI_REQUEST);
    }
}

TEST_F(FacetTest, EachFacetMapsTheRequestDirectionToItsOwnLibraryCode)
{
    struct Case {
        uint32_t direction;
        uint32_t bmic, scsi, passThrough, ostrel;
    };
    // Each row holds the direction and the library code for each facet. Direction 1, for instance,
    // becomes 2 for BMIC, 0x51 for SCSI and 3 for pass-through. The values 4 and 77 have no
    // mapping of their own and all facets send 3 for them.
    const Case cases[] = {
        {0, 1, 1, 1, 1}, {1, 2, 0x51, 3, 2}, {2, 3, 2, 2, 3}, {3, 3, 0x52, 3, 3}, {4, 3, 3, 3, 3}, {77, 3, 3, 3, 3},
    };
    for (const Case &c : cases) {
        for (Facet facet : kFacets) {
            SCOPED_TRACE(std::string(facetName(facet)) + ", direction " + std::to_string(c.direction));
            // The pass-through column appears twice because the 0xC5 wrapper maps directions in
            // the same way. There must be one element for each facet, in enumeration order.
            const uint32_t expected[] = {c.bmic, c.scsi, c.passThrough, c.passThrough, c.ostrel};
            OstrelSim::clearRequestLog();
            // The controller must be a permitting one, as directions 1 and 3 would otherwise never
            // leave the SCSI facet.
            sendThrough(facet, permittingController(), kSepAddress, c.direction);
            const auto sent = controlRequests();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].direction, expected[static_cast<int>(facet)]);
            EXPECT_EQ(sent[0].code, controlCodeOf(facet));
            EXPECT_EQ(sent[0].length, recordLengthOf(facet));
            EXPECT_EQ(sent[0].handle, permittingController());
            EXPECT_EQ(sent[0].reserved1, 0u);
            EXPECT_EQ(sent[0].reserved2, 0u);
        }
    }
}

// Three outcomes are told apart: the library refuses the call, the device answers with an error,
// and the device answers normally. Only in the first do the marks survive, so a caller must look
// at the library status before trusting the other two.
TEST_F(FacetTest, OutcomeFieldsAreWrittenOnlyWhenTheLibraryAcceptsTheRequest)
{
    for (Facet facet : kFacets) {
        SCOPED_TRACE(facetName(facet));
        OstrelSim::clearFaults();
        failControl(controlCodeOf(facet), OSTREL_STATUS_INVALID_HANDLE);
        const SentRequest refused = sendThrough(facet, permittingController(), kSepAddress, 0);
        EXPECT_FALSE(refused.result);
        EXPECT_EQ(refused.libraryStatus, OSTREL_STATUS_INVALID_HANDLE);
        EXPECT_EQ(refused.commandStatus, kMarkCommandStatus);
        EXPECT_EQ(refused.scsiStatus, kMarkScsiStatus);

        OstrelSim::clearFaults();
        // The library accepts this request, so its status is 0 although the result is false; the
        // failure shows in the SCSI and command status.
        checkCondition(controlCodeOf(facet), {0x05, 0x24, 0x00, 0});
        const SentRequest failed = sendThrough(facet, permittingController(), kSepAddress, 0);
        EXPECT_FALSE(failed.result);
        EXPECT_EQ(failed.libraryStatus, 0u);
        EXPECT_EQ(failed.scsiStatus, 2);
        EXPECT_EQ(failed.commandStatus, 1);

        // Without this the check condition from above would also answer the last send.
        OstrelSim::clearFaults();
        const SentRequest answered = sendThrough(facet, permittingController(), kSepAddress, 0);
        EXPECT_EQ(answered.libraryStatus, 0u);
        EXPECT_NE(answered.scsiStatus, kMarkScsiStatus);
        EXPECT_NE(answered.commandStatus, kMarkCommandStatus);
    }
}

// For kinds 1 and 3 the SCSI facet reads the controller's features first and sends the request
// only if they allow it. A refusal by the features leaves the library status at 0, while a failed
// read passes its own status on.
TEST_F(FacetTest, SpecialScsiKindsGoOutOnlyWhereTheControllerPermitsThem)
{
    struct Case {
        const char *name;
        bool permitting;
        uint32_t featuresReadStatus;
        bool sent;
        uint32_t libraryStatus;
    };
    const Case cases[] = {
        {"permitting controller", true, OSTREL_STATUS_SUCCESS, true, 0},
        {"restricting controller", false, OSTREL_STATUS_SUCCESS, false, 0},
        {"features unreadable", true, OSTREL_STATUS_NOT_SUPPORTED, false, OSTREL_STATUS_NOT_SUPPORTED},
    };
    for (const Case &c : cases) {
        for (uint32_t kind : {1u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind));
            OstrelSim::clearFaults();
            OstrelSim::clearRequestLog();
            // Fails only the read of the features; a control request would still get through, so
            // an empty request log proves the facet stopped by itself.
            if (c.featuresReadStatus != OSTREL_STATUS_SUCCESS) {
                OstrelSim::Fault fault;
                fault.match.function = OstrelSim::Function::GetObjectInfo;
                fault.match.code = OSTREL_INFO_CONTROLLER_FEATURES;
                fault.libraryStatus = c.featuresReadStatus;
                OstrelSim::injectFault(fault);
            }
            void *controller = c.permitting ? permittingController() : restrictingController();
            const SentRequest sent = sendThrough(Facet::Scsi, controller, kSepAddress, kind);

            EXPECT_EQ(controlRequests().size(), c.sent ? 1u : 0u);
            const auto reads = calls(OstrelSim::Function::GetObjectInfo);
            // The features are read once per send, whether or not the request then goes out.
            ASSERT_EQ(reads.size(), 1u);
            EXPECT_EQ(reads[0].code, OSTREL_INFO_CONTROLLER_FEATURES);
            EXPECT_EQ(reads[0].length, sizeof(OSTREL_CONTROLLER_FEATURES));
            EXPECT_EQ(sent.libraryStatus, c.libraryStatus);
            if (c.sent)
                continue;
            EXPECT_FALSE(sent.result);
            // A request held back for lack of permission has its marks replaced by zeros and
            // reports the full 32 bytes of sense, so only the false result tells it from an
            // answered one.
            if (c.libraryStatus == 0) {
                EXPECT_EQ(sent.commandStatus, 0);
                EXPECT_EQ(sent.scsiStatus, 0);
                EXPECT_EQ(sent.senseLength, kSenseBufferSize);
            }
        }
    }
}

// A restricting controller is used on purpose: these kinds go out even there, and without the
// extra read of the features.
TEST_F(FacetTest, OrdinaryScsiKindsDoNotAskForThePermission)
{
    for (uint32_t kind : {0u, 2u, 4u}) {
        SCOPED_TRACE(kind);
        OstrelSim::clearRequestLog();
        sendThrough(Facet::Scsi, restrictingController(), kSepAddress, kind);
        EXPECT_TRUE(calls(OstrelSim::Function::GetObjectInfo).empty());
        EXPECT_EQ(controlRequests().size(), 1u);
    }
}

// A pass-through device without a target and the QAVN device fail without a single library call,
// and the request's status field keeps its mark.
TEST_F(FacetTest, FacetsWithoutATransportOfTheirOwnSendNothing)
{
    unsigned char sense[32] = {};
    ScsiRequest request;
    request.sense = sense;
    request.senseLength = sizeof sense;
    request.scsiStatus = kMarkScsiStatus;

    ConcretePassThruDevice unaddressed;
    ConcreteQAVNDevice placeholder(permittingController());

    EXPECT_FALSE(unaddressed.send(request));
    EXPECT_FALSE(placeholder.send(request));
    EXPECT_FALSE(unaddressed.rescan());
    EXPECT_EQ(request.scsiStatus, kMarkScsiStatus);
    EXPECT_TRUE(OstrelSim::requestLog().empty());
}

TEST_F(FacetTest, PassThroughTargetCarriesTheAddressToTheLibrary)
{
    // Eight different bytes make a shifted or reversed address visible.
    const auto address = std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8};
    sendThrough(Facet::PassThrough, permittingController(), address, 0);
    const auto sent = controlRequests();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].address.has_value());
    EXPECT_EQ(*sent[0].address, address);
    EXPECT_EQ(sent[0].cdb, (std::vector<uint8_t>{0x12, 0, 0, 0, 0x24, 0}));
}

// A rescan has two steps in a fixed order: the library is told to rescan, then the controller gets
// a command block of its own.
TEST_F(FacetTest, RescanAsksTheLibraryFirstAndThenSendsTheControllerRescan)
{
    // The controller's rescan command needs a scripted answer, matched by its opcode 0x02.
    OstrelSim::ScriptedReply accept;
    accept.match.code = 0x02;
    accept.times = OstrelSim::kAlways;
    OstrelSim::scriptReply(accept);
    ConcreteSCSIDevice controller(permittingController());

    EXPECT_TRUE(controller.rescan());

    const auto log = OstrelSim::requestLog();
    ASSERT_GE(log.size(), 2u);
    // The first log entry must be the library call; the control request checked further down can
    // only come after it.
    EXPECT_EQ(log.front().function, OstrelSim::Function::SetObjectInfo);
    EXPECT_EQ(log.front().code, OSTREL_SET_RESCAN);
    EXPECT_EQ(log.front().length, 10u);
    const auto sent = controlRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].direction, OSTREL_DIRECTION_CONTROLLER_NONE);
    EXPECT_EQ(sent[0].cdb, std::vector<uint8_t>({0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[0].dataLength, 0u);
}

// The library's refusal in the first step ends the rescan, so the controller is never sent its
// command.
TEST_F(FacetTest, RescanStopsWhenTheLibraryRefusesIt)
{
    OstrelSim::Fault fault;
    fault.match.function = OstrelSim::Function::SetObjectInfo;
    fault.libraryStatus = OSTREL_STATUS_INVALID_HANDLE;
    OstrelSim::injectFault(fault);
    ConcreteSCSIDevice controller(permittingController());

    EXPECT_FALSE(controller.rescan());
    EXPECT_TRUE(controlRequests().empty());
}

// A size of 0 means nothing has been learnt for the opcode. Copying a facet takes along its sizes
// and settings, but later changes to the copy do not reach back.
TEST_F(FacetTest, LearntTransferSizesStayWithTheFacetAndItsCopies)
{
    ConcreteBMICDevice controller(permittingController(), 1, 64, 256);
    EXPECT_EQ(controller.getTransferSize(0x64), 0u);
    // Storing 0 first shows that it does not block the real size of 512 set afterwards.
    controller.setTransferSize(0x64, 0);
    controller.setTransferSize(0x11, 1024);
    controller.setTransferSize(0x64, 512);

    ConcreteBMICDevice copy(controller);
    copy.setTransferSize(0x11, 2048);

    EXPECT_EQ(copy.getTransferSize(0x64), 512u);
    EXPECT_EQ(controller.getTransferSize(0x11), 1024u);
    EXPECT_EQ(copy.getTransferSize(0x11), 2048u);
    EXPECT_EQ(copy.getHandle(), permittingController());
    EXPECT_EQ(copy.getOptionByte(), 1);
    EXPECT_EQ(copy.getMaxLogicalDrives(), 64);
    EXPECT_EQ(copy.getMaxPhysicalDrives(), 256);
}

TEST_F(FacetTest, ConcurrentSendersLearnTransferSizesOnOneFacet)
{
    // Enough fresh facets and threads that unlocked learning loses or tears entries.
    constexpr int kThreads = 8;
    // 8 threads times 32 opcodes is 256, so each possible opcode byte is learnt exactly once per
    // round.
    constexpr int kOpcodesPerThread = 32;
    for (int round = 0; round < 20; ++round) {
        ConcreteBMICDevice controller(permittingController(), 0, 32, 128);
        // Holds the threads until all have started, so that their first writes collide.
        std::barrier start(kThreads);
        std::vector<std::thread> senders;
        for (int t = 0; t < kThreads; ++t) {
            senders.emplace_back([&controller, &start, t] {
                start.arrive_and_wait();
                for (int i = 0; i < kOpcodesPerThread; ++i) {
                    // Thread t takes every eighth opcode starting from t, so no two threads share
                    // one. The highest is 31 * 8 + 7 = 255, which still fits the byte.
                    const auto opcode = static_cast<uint8_t>(i * kThreads + t);
                    // The stored value differs for each opcode and is at least 4, so an entry that
                    // was lost reads as 0 and one that was mixed up does not match.
                    if (controller.getTransferSize(opcode) == 0)
                        controller.setTransferSize(opcode, 4u * opcode + 4);
                }
            });
        }
        // All threads must be done before the facet is copied and before the barrier they refer to
        // goes out of scope.
        for (std::thread &sender : senders)
            sender.join();
        ConcreteBMICDevice copy(controller);
        for (int opcode = 0; opcode < kThreads * kOpcodesPerThread; ++opcode)
            ASSERT_EQ(copy.getTransferSize(static_cast<uint8_t>(opcode)), 4u * opcode + 4)
                << "round " << round << ", opcode " << opcode;
    }
}

} // namespace
} // namespace TransportTest
