/*
 * Prepares the simulated enclosure processor and turns short calls per opcode into the simulator's
 * scripted replies and faults. SetUp has to run first, because it gives both device facets their
 * handle. The fault helpers differ in the fields they fill and end in fail, which adds the opcode
 * to match.
 */
#include "CommandScene.h"

#include <algorithm>
#include <cstring>

namespace TransportTest {

bool RecordingDevice::send(ScsiRequest &request)
{
    SentRequest record;
    record.cdb.assign(request.cdb, request.cdb + request.cdbLength);
    record.direction = request.direction;
    record.dataLength = request.dataLength;
    record.data = request.data;
    // Bytes going out are copied before the send, so a later change to the command's buffer can't
    // alter the record.
    if (request.direction == 2 && request.data != nullptr) {
        const auto *bytes = static_cast<const uint8_t *>(request.data);
        record.dataOut.assign(bytes, bytes + request.dataLength);
    }
    // Stored before the send, so a request that fails is kept too.
    sent.push_back(record);
    return inner_.send(request);
}

void CommandScene::SetUp()
{
    SimulatedLibrary::SetUp();
    OSTREL_PASSTHRU_TARGET target{};
    target.handle = permittingController();
    // The copy takes its length from kSepAddress, which therefore must fit target.address.
    std::copy(kSepAddress.begin(), kSepAddress.end(), target.address);
    sep_ = ConcretePassThruDevice(target);
    controller_.setHandle(permittingController());
    log_.clear();
}

void CommandScene::reply(uint8_t opcode, const std::vector<uint8_t> &data, uint32_t times)
{
    OstrelSim::ScriptedReply scripted;
    scripted.match.code = opcode;
    scripted.data = data;
    scripted.times = times;
    OstrelSim::scriptReply(scripted);
}

void CommandScene::accept(uint8_t opcode, uint32_t times)
{
    reply(opcode, {}, times);
}

void CommandScene::fail(uint8_t opcode, OstrelSim::Fault fault)
{
    fault.match.code = opcode;
    OstrelSim::injectFault(fault);
}

void CommandScene::letThrough(uint8_t opcode, uint32_t times)
{
    // It reports success yet uses up its count, which holds back a fault injected later.
    OstrelSim::Fault harmless;
    harmless.commandStatus = 0;
    harmless.times = times;
    fail(opcode, harmless);
}

void CommandScene::failLibrary(uint8_t opcode, uint32_t status, uint32_t times)
{
    OstrelSim::Fault fault;
    fault.libraryStatus = status;
    fault.times = times;
    fail(opcode, fault);
}

void CommandScene::failStatus(uint8_t opcode, uint8_t scsiStatus, OstrelSim::Sense sense, uint32_t times)
{
    OstrelSim::Fault fault;
    fault.scsiStatus = scsiStatus;
    fault.sense = sense;
    fault.times = times;
    fail(opcode, fault);
}

std::vector<std::vector<uint8_t>> CommandScene::sentCdbs()
{
    std::vector<std::vector<uint8_t>> cdbs;
    for (const OstrelSim::LogEntry &entry : controlRequests())
        cdbs.push_back(entry.cdb);
    return cdbs;
}

std::vector<uint8_t> replyOf(std::size_t size, std::initializer_list<uint8_t> head)
{
    // size must be at least head.size(), as the copy doesn't check; replyOf(4, {1, 2}) gives 1, 2,
    // 0, 0.
    std::vector<uint8_t> data(size, 0);
    std::copy(head.begin(), head.end(), data.begin());
    return data;
}

} // namespace TransportTest
