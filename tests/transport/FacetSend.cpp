/*
 * Sends one small request through the facet a test picks and returns the outcome in one common
 * form. sendThrough owns the buffers and chooses a helper; the helper builds the facet's own
 * request type, marks its status fields, sends it and copies the outcome. A mark still present
 * afterwards tells the test that the facet left that field alone.
 */
#include "FacetSend.h"

#include "transport/ConcreteBMICDevice.h"
#include "transport/ConcreteC5PassThroughDevice.h"
#include "transport/ConcreteOstrelDevice.h"
#include "transport/ConcretePassThruDevice.h"
#include "transport/ConcreteSCSIDevice.h"

#include <cstring>

namespace TransportTest {
namespace {

// INQUIRY of 36 bytes: something every device model answers.
constexpr unsigned char kInquiry[6] = {0x12, 0, 0, 0, 0x24, 0};

// Requests hold plain pointers into these arrays, so the object must outlive the send. sendThrough
// keeps it on its stack for that long.
struct Buffers {
    unsigned char data[512] = {};
    unsigned char sense[kSenseBufferSize] = {};
};

// Must run before send. The library status is not marked, so a test cannot tell from it whether
// the field was written.
template <class Request>
void mark(Request &request)
{
    request.commandStatus = kMarkCommandStatus;
    request.scsiStatus = kMarkScsiStatus;
}

template <class Request>
SentRequest outcome(bool result, const Request &request)
{
    // The values are matched by position, so their order has to follow the members of SentRequest.
    return {result, request.libraryStatus, request.commandStatus, request.scsiStatus, request.senseReturned};
}

ScsiRequest scsiRequest(Buffers &buffers, uint32_t direction)
{
    ScsiRequest request;
    request.direction = direction;
    request.cdb = kInquiry;
    request.cdbLength = sizeof kInquiry;
    request.data = buffers.data;
    // Equals the allocation length 0x24 in the CDB, so both name the same number of bytes.
    request.dataLength = 36;
    request.sense = buffers.sense;
    request.senseLength = sizeof buffers.sense;
    mark(request);
    return request;
}

// This facet takes an opcode where the others take a command block, so the INQUIRY is not used
// here.
SentRequest sendBmic(void *controller, uint32_t direction, Buffers &buffers)
{
    ConcreteBMICDevice device(controller, 0, 32, 128);
    BmicRequest request;
    request.direction = direction;
    request.opcode = 0x64;
    request.data = buffers.data;
    request.dataLength = sizeof buffers.data;
    request.sense = buffers.sense;
    request.senseLength = sizeof buffers.sense;
    mark(request);
    const bool result = device.send(request);
    return outcome(result, request);
}

SentRequest sendOstrel(void *controller, uint32_t direction, Buffers &buffers)
{
    ConcreteOstrelDevice device(controller);
    OstrelRequest request;
    request.direction = direction;
    // Only the first six bytes of the block are set here. This request type gets no sense buffer.
    std::memcpy(request.commandBlock, kInquiry, sizeof kInquiry);
    request.data = buffers.data;
    request.dataLength = 36;
    mark(request);
    const bool result = device.send(request);
    return outcome(result, request);
}

// The forwarding reference lets callers pass a temporary device, which lives until the send is
// over.
template <class Device>
SentRequest sendScsi(Device &&device, uint32_t direction, Buffers &buffers)
{
    ScsiRequest request = scsiRequest(buffers, direction);
    const bool result = device.send(request);
    return outcome(result, request);
}

} // namespace

const char *facetName(Facet facet)
{
    switch (facet) {
    case Facet::Bmic:
        return "BMIC";
    case Facet::Scsi:
        return "SCSI";
    case Facet::PassThrough:
        return "pass-through";
    case Facet::C5:
        return "0xC5 wrapper";
    case Facet::Ostrel:
        return "16-byte block";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

SentRequest sendThrough(Facet facet, void *controller, const std::array<uint8_t, 8> &address, uint32_t direction)
{
    Buffers buffers;
    switch (facet) {
    case Facet::Bmic:
        return sendBmic(controller, direction, buffers);
    case Facet::Scsi:
        return sendScsi(ConcreteSCSIDevice(controller), direction, buffers);
    case Facet::PassThrough: {
        OSTREL_PASSTHRU_TARGET target{};
        target.handle = controller;
        // The address has to be in the target before the device is built from it.
        std::memcpy(target.address, address.data(), address.size());
        return sendScsi(ConcretePassThruDevice(target), direction, buffers);
    }
    case Facet::C5:
        return sendScsi(ConcreteC5PassThroughDevice(controller, 5), direction, buffers);
    case Facet::Ostrel:
        return sendOstrel(controller, direction, buffers);
    }
    // A value that names no facet sends nothing and reports a result of false.
    return {};
}

} // namespace TransportTest
