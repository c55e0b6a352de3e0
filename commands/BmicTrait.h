#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

// A trait names one BMIC controller command: its opcode, the payload record it carries (whose
// size is the first transfer of a sense), the byte offset of the record's 32-bit total-length
// field (0 when it has none) and the record's byte-order hook. Traits carry no data; any
// subsystem may declare its own and use it with the command templates.
template <typename T>
concept BmicTrait = requires(void *payload, bool toController)
{
    typename T::PayloadType;
    {
        T::opcode
        } -> std::convertible_to<uint8_t>;
    {
        T::totalLengthOffset
        } -> std::convertible_to<uint32_t>;
    T::convertByteOrder(payload, toController);
}
&&(T::totalLengthOffset == 0 || T::totalLengthOffset + 4 <= sizeof(typename T::PayloadType));

// Where a record keeps the number of bytes the controller holds for it: its
// `dwTotalStructureLength` field, or 0 when the record has none.
template <typename Record>
constexpr uint32_t totalLengthOffsetOf()
{
    if constexpr (requires { &Record::dwTotalStructureLength; }) {
        return offsetof(Record, dwTotalStructureLength);
    } else {
        return 0;
    }
}

// The members of a trait from one row of a command catalogue. A trait derives from it so that
// two traits of one opcode (the set commands of 0x60 and 0x6C) stay distinct types.
template <uint8_t Opcode, typename Record, void (*Convert)(void *, bool)>
struct BmicTraitRow {
    using PayloadType = Record;
    static constexpr uint8_t opcode = Opcode;
    static constexpr uint32_t totalLengthOffset = totalLengthOffsetOf<Record>();

    static void convertByteOrder(void *payload, bool toController) { Convert(payload, toController); }
};

// The row of a command that changes the device it reaches, whether or not it carries data: the
// write ledger counts it as taken once the device did not refuse it.
template <uint8_t Opcode, typename Record, void (*Convert)(void *, bool)>
struct BmicWriteTraitRow : BmicTraitRow<Opcode, Record, Convert> {
    static constexpr bool changesDevice = true;
};

template <BmicTrait Trait>
constexpr bool changesDevice()
{
    if constexpr (requires { Trait::changesDevice; }) {
        return Trait::changesDevice;
    } else {
        return false;
    }
}

