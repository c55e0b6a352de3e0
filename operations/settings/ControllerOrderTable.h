#pragma once

#include "foundation/String.h"

#include <cstdint>

namespace Collection {

// The system ROM's controller boot order, the variable "VZBORD": up to 32 records of 8 bytes
// (subsystem id big-endian, slot, PCI bus, PCI function, a flag), the first naming the boot
// controller; a record is known by its slot and subsystem id. One table per process, read once
// and then answered from memory; only this system's writes reload it, so changes made by others
// are not seen until then. A read that did not answer loads nothing: the table answers as empty
// and the next call reads again. It has no lock: its callers hold the device tree's.
class ControllerOrderTable {
public:
    static constexpr uint32_t kCapacity = 256;
    static constexpr uint32_t kRecordSize = 8;
    static constexpr uint16_t kFull = 0xFFFF;

    // Null once the table is loaded; else what could not be read, as an operation names it.
    static const char *Load();
    static void WriteBack();
    static bool IsFirst(uint8_t slot, uint32_t subsystemId);
    // The first matching record's index, or -1.
    static int Find(uint8_t slot, uint32_t subsystemId);
    // True only when the record is first in the variable as read back after the write; a record
    // already first answers true without a write.
    static bool MoveToFront(uint8_t slot, uint32_t subsystemId);
    // Reorders the buffer only; a reserved record in place 1 stays second.
    static void MoveRecordToFront(int index);
    // The new record's index, or kFull (also when the table cannot be read). Works on the table in
    // memory and writes it back.
    static uint16_t Append(uint32_t subsystemId, uint8_t slot, uint8_t bus, uint8_t function);
    static void RemoveLast();
    // Record 0's subsystem id, also as signed decimal text.
    static uint32_t FirstKeyText(Common::string &text);
};

} // namespace Collection
