#pragma once

#include "transport/BmicRequest.h"

#include <cstdint>

// The BMIC facet of a device: sends controller requests, knows the controller's drive limits and
// the reply sizes learnt per BMIC opcode (0 while not learnt). Facets never retry; the command
// bases do.
class BMICDevice {
public:
    virtual ~BMICDevice() = default;

    // 1 for storage systems and the controllers found through them, else 0.
    virtual uint8_t getOptionByte() = 0;
    virtual uint16_t getMaxLogicalDrives() = 0;
    virtual uint16_t getMaxPhysicalDrives() = 0;
    // True when the library accepted the request and the SCSI status is 0.
    virtual bool send(BmicRequest &request) = 0;
    // An opcode not learnt yet is entered with 0, and 0 is the answer.
    virtual uint32_t getTransferSize(uint8_t opcode) = 0;
    virtual void setTransferSize(uint8_t opcode, uint32_t size) = 0;
};
