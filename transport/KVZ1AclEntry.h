#pragma once

// One entry of a first-generation access list: two 8-byte identifiers and a flag byte (bit 0 is
// sent back with the entry).
struct KVZ1AclEntry {
    unsigned char first[8] = {};
    unsigned char second[8] = {};
    unsigned char flags = 0;
};
