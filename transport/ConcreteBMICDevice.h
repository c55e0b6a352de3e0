#pragma once

#include "foundation/Map.h"
#include "transport/BMICDevice.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// BMIC access to one library handle. The handle is the library's: the facet never opens or
// closes it. The learnt transfer sizes are locked, since flash workers identify their enclosure
// processors through the same controller facet at once; a copy takes every learnt size with it.
// The drive limits may change once a later identification reads them (takeLimits); limits that no
// identification read are the defaults, and say so.
class ConcreteBMICDevice : public BMICDevice {
public:
    // Facets made for probing and enumeration use option 0 and the limits 32 and 128 until the
    // controller's identification gives its own.
    ConcreteBMICDevice(void *handle, uint8_t optionByte, uint16_t maxLogicalDrives, uint16_t maxPhysicalDrives);
    ConcreteBMICDevice(const ConcreteBMICDevice &other);
    ConcreteBMICDevice &operator=(const ConcreteBMICDevice &) = delete;
    ~ConcreteBMICDevice() override;

    uint8_t getOptionByte() override { return optionByte_; }
    uint16_t getMaxLogicalDrives() override { return maxLogicalDrives_; }
    uint16_t getMaxPhysicalDrives() override { return maxPhysicalDrives_; }
    // Takes the limits of a later identification of the same device, when it read them: one that
    // failed leaves those of an earlier one. Sizes learnt under other limits are forgotten: a
    // logical-drive sense probes only above 32 logical or 128 physical drives, so what it learnt
    // under the defaults of an unanswered identification reads every later reply short.
    void takeLimits(const ConcreteBMICDevice &fresh);
    // Whether the limits were read rather than taken as the defaults of an identification that
    // did not answer.
    bool limitsRead() const { return limitsRead_; }
    void markLimitsUnread() { limitsRead_ = false; }
    bool send(BmicRequest &request) override;
    uint32_t getTransferSize(uint8_t opcode) override;
    void setTransferSize(uint8_t opcode, uint32_t size) override;
    // Every size learnt so far, by opcode; a copy.
    Common::map<unsigned char, unsigned int> learntTransferSizes() const;

    void *getHandle() const { return handle_; }
    // Storage systems re-point their facets at the handle of their first controller path.
    void setHandle(void *handle) { handle_ = handle; }

private:
    void *handle_;
    uint8_t optionByte_;
    std::atomic<uint16_t> maxLogicalDrives_;
    std::atomic<uint16_t> maxPhysicalDrives_;
    std::atomic<bool> limitsRead_{true};
    mutable std::mutex transferSizesMutex_;
    Common::map<unsigned char, unsigned int> transferSizes_;
};
