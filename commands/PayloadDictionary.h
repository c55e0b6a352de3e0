#pragma once

#include <cstddef>
#include <cstdint>

// The process-wide registry of payload records: names, sizes and fields in fixed tables of static
// storage, filled in registration order and never cleared. Names and type texts keep at most 64
// significant characters and are compared over at most 64. A row that would not fit is refused,
// never written past the tables. No lock: registration runs on the host's thread before any worker
// starts, and readers only read.
class PayloadDictionary {
public:
    static constexpr uint32_t structureCapacity = 256;
    static constexpr uint32_t fieldCapacity = 1152;
    static constexpr size_t nameLength = 64;

    struct StructureRow {
        char name[nameLength + 1];
        int32_t size;
    };

    struct FieldRow {
        int32_t structure;
        char name[nameLength + 1];
        int32_t offset;
        int32_t size;
        char type[nameLength + 1];
    };

    static void addStructure(const char *name);
    // Appends a field to the first record of that name; nothing when no record has it. A type text
    // holding "ZQ_" loses its first three characters ("ZQ_WORD []" is stored as "WORD []").
    static void addField(const char *structure, const char *field, const int32_t &offset, const int32_t &size,
                         const char *type);
    static void setStructureSize(const char *structure, const int32_t &size);

    static uint32_t structureCount();
    static uint32_t fieldCount();
    static const StructureRow &structureRow(uint32_t index);
    static const FieldRow &fieldRow(uint32_t index);

    // The index of the first record of that name, or -1.
    static int32_t findStructure(const char *name);
    // The first field of that name among the record's fields, or null.
    static const FieldRow *findField(int32_t structure, const char *name);
    // Whether a stored type text's element type (without " []") names a registered record.
    static bool isStructureType(const char *type);

    // Tests only, never the product: every row forgotten.
    static void clearForTests();
};
