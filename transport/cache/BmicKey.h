#pragma once

#include <cstdint>

// A BMIC request's cache key: bits 0-7 the opcode, 8-39 the parameter, 40-55 the index. Keys
// order as numbers, so a walk of a map goes by index, then parameter, then opcode.
inline uint64_t bmicKey(uint8_t opcode, uint32_t parameter, uint16_t index)
{
    return uint64_t{opcode} | (uint64_t{parameter} << 8) | (uint64_t{index} << 40);
}

inline uint8_t bmicKeyOpcode(uint64_t key)
{
    return static_cast<uint8_t>(key & 0xFF);
}

inline uint32_t bmicKeyParameter(uint64_t key)
{
    return static_cast<uint32_t>((key >> 8) & 0xFFFFFFFF);
}

inline uint16_t bmicKeyIndex(uint64_t key)
{
    return static_cast<uint16_t>((key >> 40) & 0xFFFF);
}
