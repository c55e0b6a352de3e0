/*
 * Keeps the ROM's controller boot order in one static buffer and edits it there by whole records.
 * Lookups load the table first and then compare slot and subsystem id. Edits that reach the ROM
 * change the buffer, write it out and read the variable again, so memory follows what the ROM
 * gives back. MoveRecordToFront neither loads nor writes: its caller does both around it.
 */
#include "operations/settings/ControllerOrderTable.h"

#include "operations/settings/ReservedSubsystemId.h"
#include "operations/settings/BootTablesReset.h"
#include "operations/settings/SystemRomVariables.h"

#include "foundation/Format.h"

#include <algorithm>
#include <array>

namespace Collection {

namespace {

constexpr char kVariable[] = "VZBORD";
constexpr int kMaximumRecords = ControllerOrderTable::kCapacity / ControllerOrderTable::kRecordSize;

struct Table {
    std::array<unsigned char, ControllerOrderTable::kCapacity> buffer{};
    uint32_t length = ControllerOrderTable::kCapacity;
    bool loaded = false;
};

Table &table()
{
    static Table instance;
    return instance;
}

unsigned char *recordAt(int index)
{
    return table().buffer.data() + index * ControllerOrderTable::kRecordSize;
}

// Each byte is widened to 32 bits before its shift, so a first byte of 0x80 or more does not run
// into the sign of an int. Bytes 12 34 56 78 give 0x12345678.
uint32_t subsystemIdOf(const unsigned char *record)
{
    return static_cast<uint32_t>(record[0]) << 24 | static_cast<uint32_t>(record[1]) << 16 |
           static_cast<uint32_t>(record[2]) << 8 | record[3];
}

bool matches(const unsigned char *record, uint8_t slot, uint32_t subsystemId)
{
    return record[4] == slot && subsystemIdOf(record) == subsystemId;
}

bool isReserved(const unsigned char *record)
{
    const std::optional<uint32_t> reserved = ReservedSubsystemId();
    return reserved && subsystemIdOf(record) == *reserved;
}

// A partial record at the end does not count: a length of 20 gives 2.
int recordCount()
{
    return static_cast<int>(table().length / ControllerOrderTable::kRecordSize);
}

} // namespace

const char *ControllerOrderTable::Load()
{
    Table &state = table();
    if (state.loaded)
        return nullptr;
    state.length = kCapacity;
    // A read that failed is no table (a variable the ROM does not hold is an empty one): kept as
    // one, its zeros would make a blank table that the next append fills from the start,
    // dropping every other controller's record.
    if (ReadRomVariable(kVariable, state.buffer.data(), state.length) == RomVariableRead::Failed) {
        state = Table();
        // A fresh Table has the full length, which would count as 32 records of zeros and let a
        // lookup of slot 0 and id 0 match.
        state.length = 0;
        return "ROM variable VZBORD";
    }
    state.length = std::min(state.length, kCapacity);
    state.loaded = true;
    return nullptr;
}

void ControllerOrderTable::WriteBack()
{
    // Load returns at once while this is set; clearing it makes the call below read the variable
    // again.
    table().loaded = false;
    WriteEnvironmentVariable(kVariable, table().buffer.data(), table().length);
    Load();
}

bool ControllerOrderTable::IsFirst(uint8_t slot, uint32_t subsystemId)
{
    Load();
    return table().length > 0 && matches(recordAt(0), slot, subsystemId);
}

int ControllerOrderTable::Find(uint8_t slot, uint32_t subsystemId)
{
    Load();
    for (int index = 0; index < recordCount(); ++index)
        if (matches(recordAt(index), slot, subsystemId))
            return index;
    return -1;
}

void ControllerOrderTable::MoveRecordToFront(int index)
{
    if (index < 0 || index >= kMaximumRecords)
        return;
    const bool reservedSecond = isReserved(recordAt(1));
    std::array<unsigned char, kCapacity> scratch{};
    std::copy_n(recordAt(index), kRecordSize, scratch.data());
    int to = 1;
    // All 32 places are shifted, not just those in use: one is skipped, so the other 31 exactly
    // fill places 1 to 31.
    for (int from = 0; from < kMaximumRecords; ++from) {
        if (from == index)
            continue;
        std::copy_n(recordAt(from), kRecordSize, scratch.data() + to * kRecordSize);
        ++to;
    }
    // The shift pushed the reserved record from place 1 to place 2, so these two trade places: A,
    // R, C, D with D moved becomes D, A, R, C and then D, R, A, C.
    if (reservedSecond)
        std::swap_ranges(scratch.data() + kRecordSize, scratch.data() + 2 * kRecordSize,
                         scratch.data() + 2 * kRecordSize);
    table().buffer = scratch;
}

bool ControllerOrderTable::MoveToFront(uint8_t slot, uint32_t subsystemId)
{
    const int index = Find(slot, subsystemId);
    if (index < 0)
        return false;
    bool written = true;
    if (index > 0) {
        MoveRecordToFront(index);
        written = WriteEnvironmentVariable(kVariable, table().buffer.data(), table().length);
        table().loaded = false;
        Load();
    }
    // The reread may bring back something other than what was sent, so the answer needs both the
    // write's success and the record found in front.
    return written && IsFirst(slot, subsystemId);
}

uint16_t ControllerOrderTable::Append(uint32_t subsystemId, uint8_t slot, uint8_t bus, uint8_t function)
{
    if (Load() != nullptr)
        return kFull;
    Table &state = table();
    const bool blank = std::all_of(state.buffer.begin(), state.buffer.begin() + std::min(state.length, kCapacity),
                                   [](unsigned char byte) { return byte == 0; });
    // A read that gave a length of no whole records counts only its whole records, so a new record
    // never reaches past the table.
    uint32_t length = state.length - state.length % kRecordSize;
    // A full length alone is not a full table: 256 bytes of zeros hold no record, and the new one
    // then goes to place 0.
    if (length >= kCapacity && !blank)
        return kFull;
    if (length >= kCapacity)
        length = 0;
    const uint16_t index = static_cast<uint16_t>(length / kRecordSize);
    unsigned char *record = recordAt(index);
    record[0] = static_cast<unsigned char>(subsystemId >> 24);
    record[1] = static_cast<unsigned char>(subsystemId >> 16);
    record[2] = static_cast<unsigned char>(subsystemId >> 8);
    record[3] = static_cast<unsigned char>(subsystemId);
    record[4] = slot;
    record[5] = bus;
    record[6] = function;
    record[7] = 1;
    state.length = length + kRecordSize;
    WriteBack();
    return index;
}

void ControllerOrderTable::RemoveLast()
{
    if (Load() != nullptr || recordCount() == 0)
        return;
    std::fill_n(recordAt(recordCount() - 1), kRecordSize, 0);
    WriteBack();
}

uint32_t ControllerOrderTable::FirstKeyText(Common::string &text)
{
    Load();
    const uint32_t subsystemId = subsystemIdOf(recordAt(0));
    // The id is printed as signed, so 0xFFFFFFFF becomes "-1"; after a failed load the zeroed
    // buffer gives 0 and the text "0".
    text = Common::string(util::format("%d", static_cast<int32_t>(subsystemId)).c_str());
    return subsystemId;
}

void UnloadControllerOrderForTests()
{
    table() = Table();
}

} // namespace Collection
