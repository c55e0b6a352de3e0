/*
 * Gives the cache tests short helpers for driving the command cache and for seeing what still
 * reaches the simulated library. Handles are opened and enumerated through the cache's own
 * wrappers, settings and flushes go through one state record, and bmic and scsi build a request,
 * send it and collect its outputs in an Answer. The cache's options are not held by the fixture,
 * so TearDown turns them off for the next test.
 */
#include "CacheScene.h"

#include "transport/cache/CachedOstrelControlObject.h"
#include "transport/cache/CachedOstrelWrappers.h"

#include <numeric>

namespace CacheTest {

// The start value is a byte, so the count wraps: counting(512, 1) runs from 1 to 255, goes on with
// 0 and ends with 0.
Bytes counting(std::size_t size, uint8_t start)
{
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

void CacheScene::SetUp()
{
    OstrelSim::reset();
}

void CacheScene::TearDown()
{
    options({kOff, kOff, kOff, kOff});
    OstrelSim::reset();
}

// The array is a copy that the call may write to, so the caller's bytes stay as they were and the
// returned ones show the result.
Options CacheScene::options(Options bytes)
{
    EXPECT_EQ(CachedOstrelSetCacheOptions(bytes.data()), OSTREL_STATUS_SUCCESS);
    return bytes;
}

void CacheScene::switchOn(bool virtualState, bool newObjectsEnabled, bool inherit)
{
    // The bytes stand in a fixed order: the cache itself, virtual state, new objects enabled,
    // inheriting. An unwanted option is sent as kOff, because 0 would only ask for its value.
    options({kOn, virtualState ? kOn : kOff, newObjectsEnabled ? kOn : kOff, inherit ? kOn : kOff});
}

std::vector<void *> CacheScene::controllers()
{
    void *collection = nullptr;
    EXPECT_EQ(CachedOstrelOpenObject(nullptr, OSTREL_CLASS_ARRAY_CONTROLLERS, &collection, 0, 0),
              OSTREL_STATUS_SUCCESS);
    return children(collection, OSTREL_CLASS_MEMBER);
}

std::vector<void *> CacheScene::children(void *parent, uint32_t childClass)
{
    std::vector<void *> handles;
    void *child = nullptr;
    for (uint32_t index = 0;
         CachedOstrelEnumObject(parent, childClass, index, &child, 0, 0) == OSTREL_STATUS_SUCCESS && index < 64;
         ++index)
        handles.push_back(child);
    return handles;
}

CachedOstrelObjectState CacheScene::ask(void *handle)
{
    // Only the handle is filled in; the settings keep their defaults, so the call asks for them
    // and changes none.
    CachedOstrelObjectState record;
    record.handle = handle;
    EXPECT_EQ(CachedOstrelCacheObjectState(&record), OSTREL_STATUS_SUCCESS);
    return record;
}

uint32_t CacheScene::setEnabled(void *handle, bool enabled)
{
    CachedOstrelObjectState record;
    record.handle = handle;
    record.enabled = enabled ? kOn : kOff;
    return CachedOstrelCacheObjectState(&record);
}

uint32_t CacheScene::flush(void *handle, bool recursive)
{
    CachedOstrelObjectState record;
    record.handle = handle;
    // Contents 3 empties the entries of this handle alone, and 4 those of the handles below it
    // too.
    record.contents = recursive ? 4 : 3;
    return CachedOstrelCacheObjectState(&record);
}

std::vector<OstrelSim::LogEntry> CacheScene::calls(OstrelSim::Function function)
{
    std::vector<OstrelSim::LogEntry> selected;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == function)
            selected.push_back(entry);
    }
    return selected;
}

uint32_t CacheScene::readProperty(void *handle, uint32_t infoType, uint32_t length)
{
    // The length goes in as the size of this buffer and is passed by address, but only the status
    // is returned, so a caller learns nothing of the data.
    std::vector<uint8_t> buffer(length);
    return CachedOstrelGetObjectInfo(handle, infoType, 0, buffer.data(), &length);
}

Answer CacheScene::bmic(void *handle, const BmicCall &call)
{
    Answer answer;
    // The payload is padded with zeros, or cut, to the data length. This happens before the record
    // takes the buffer's address, since resizing later could move the bytes.
    answer.data = call.payload;
    answer.data.resize(call.dataLength);
    // Filled with 0xEE so that a test can tell sense bytes that were written, even as zeros, from
    // bytes left alone.
    answer.sense.assign(call.senseLength, 0xEE);
    OSTREL_BMIC_REQUEST record{};
    record.opcode = call.opcode;
    record.parameter = call.parameter;
    record.index = call.index;
    record.data = answer.data.data();
    record.dataLength = call.dataLength;
    record.sense = answer.sense.data();
    record.senseLength = call.senseLength;
    record.tag = call.tag;
    uint32_t length = sizeof record;
    answer.status =
        CachedOstrelControlObject(handle, OSTREL_CONTROL_BMIC, call.direction, call.flags, &record, &length, 0, 0);
    // The outputs are taken from the record after the call. The sense length starts as the
    // buffer's size and may come back changed.
    answer.scsiStatus = record.scsiStatus;
    answer.commandStatus = record.commandStatus;
    answer.senseLength = record.senseLength;
    return answer;
}

Answer CacheScene::scsi(void *handle, const ScsiCall &call)
{
    Answer answer;
    // A copy, so that the case's own command bytes cannot be changed through the record and can be
    // sent again.
    Bytes cdb = call.cdb;
    answer.data.resize(call.dataLength);
    answer.sense.assign(call.senseLength, 0xEE);
    OSTREL_SCSI_REQUEST record{};
    record.cdb = cdb.data();
    record.cdbLength = static_cast<uint8_t>(cdb.size());
    record.data = answer.data.data();
    record.dataLength = call.dataLength;
    record.sense = answer.sense.data();
    record.senseLength = call.senseLength;
    uint32_t length = sizeof record;
    answer.status =
        CachedOstrelControlObject(handle, OSTREL_CONTROL_SCSI, call.direction, call.flags, &record, &length, 0, 0);
    answer.scsiStatus = record.scsiStatus;
    answer.commandStatus = record.commandStatus;
    answer.senseLength = record.senseLength;
    return answer;
}

void CacheScene::scriptBmic(uint8_t opcode, const Bytes &data)
{
    OstrelSim::ScriptedReply reply;
    // The match names the control code and the opcode but no handle, so a test should script the
    // reply just before the read that is meant to take it.
    reply.match.controlCode = OSTREL_CONTROL_BMIC;
    reply.match.code = opcode;
    reply.data = data;
    OstrelSim::scriptReply(reply);
}

} // namespace CacheTest
