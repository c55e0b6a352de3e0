/*
 * Carries BMIC requests to the library and keeps what has been learnt about the controller. A send
 * copies the request into a library record, passes it through the cached control call and lets
 * takeOutcome bring the answer back into the request. The drive limits are atomics and the map of
 * transfer sizes has a mutex; takeLimits works on both, because sizes learnt under old limits must
 * go when the limits change.
 */
#include "transport/ConcreteBMICDevice.h"

#include "platform/ostrel/include/ostrel.h"
#include "transport/CacheFlags.h"
#include "transport/CommandTimer.h"
#include "transport/LibraryDirection.h"
#include "transport/LibraryRecord.h"
#include "transport/cache/CachedOstrelControlObject.h"

ConcreteBMICDevice::ConcreteBMICDevice(void *handle, uint8_t optionByte, uint16_t maxLogicalDrives,
                                       uint16_t maxPhysicalDrives)
    : handle_(handle),
      optionByte_(optionByte),
      maxLogicalDrives_(maxLogicalDrives),
      maxPhysicalDrives_(maxPhysicalDrives)
{
}

ConcreteBMICDevice::ConcreteBMICDevice(const ConcreteBMICDevice &other)
    : BMICDevice(other),
      handle_(other.handle_),
      optionByte_(other.optionByte_),
      maxLogicalDrives_(other.maxLogicalDrives_.load()),
      maxPhysicalDrives_(other.maxPhysicalDrives_.load()),
      limitsRead_(other.limitsRead_.load())
{
    // The source's mutex, not this object's: another thread may be entering a size in the source
    // while its map is copied.
    std::lock_guard<std::mutex> lock(other.transferSizesMutex_);
    transferSizes_ = other.transferSizes_;
}

ConcreteBMICDevice::~ConcreteBMICDevice() = default;

bool ConcreteBMICDevice::send(BmicRequest &request)
{
    CommandTimer timer;
    OSTREL_BMIC_REQUEST record{};
    record.opcode = request.opcode;
    record.parameter = request.parameter;
    record.index = request.index;
    record.data = request.data;
    record.dataLength = request.dataLength;
    record.requestWord = request.requestWord;
    record.sense = request.sense;
    record.senseLength = request.senseLength;
    record.tag = request.tag;
    uint32_t length = sizeof record;
    const uint32_t status =
        CachedOstrelControlObject(handle_, OSTREL_CONTROL_BMIC, libraryDirection(FacetKind::Bmic, request.direction),
                                  cacheFlags(request), &record, &length, 0, 0);
    const bool accepted = takeOutcome(request, status, record);
    timer.reportBmic(request.opcode);
    return accepted;
}

void ConcreteBMICDevice::takeLimits(const ConcreteBMICDevice &fresh)
{
    if (!fresh.limitsRead_)
        return;
    limitsRead_ = true;
    const uint16_t maxLogicalDrives = fresh.maxLogicalDrives_;
    const uint16_t maxPhysicalDrives = fresh.maxPhysicalDrives_;
    std::lock_guard<std::mutex> lock(transferSizesMutex_);
    // Equal limits keep the learnt sizes. With 32 and 128 held, a fresh 32 and 128 returns here,
    // while 64 and 128 stores both and empties the map.
    if (maxLogicalDrives == maxLogicalDrives_ && maxPhysicalDrives == maxPhysicalDrives_)
        return;
    maxLogicalDrives_ = maxLogicalDrives;
    maxPhysicalDrives_ = maxPhysicalDrives;
    transferSizes_.clear();
}

uint32_t ConcreteBMICDevice::getTransferSize(uint8_t opcode)
{
    std::lock_guard<std::mutex> lock(transferSizesMutex_);
    // Looking up an unknown opcode inserts it with 0, so even this read changes the map and needs
    // the lock.
    return transferSizes_[opcode];
}

Common::map<unsigned char, unsigned int> ConcreteBMICDevice::learntTransferSizes() const
{
    std::lock_guard<std::mutex> lock(transferSizesMutex_);
    return transferSizes_;
}

void ConcreteBMICDevice::setTransferSize(uint8_t opcode, uint32_t size)
{
    std::lock_guard<std::mutex> lock(transferSizesMutex_);
    transferSizes_[opcode] = size;
}
