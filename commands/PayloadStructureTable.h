#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The controller's payload records as the dictionary registers them: each record's name, size and
// fields with the type texts of the controller interface ("ZQ_DWORD", "char []", "BOX_INQUIRY_DATA").
struct PayloadFieldRow {
    const char *name;
    int32_t offset;
    int32_t size;
    const char *type;
};

struct PayloadStructureRow {
    const char *name;
    int32_t size;
    std::span<const PayloadFieldRow> fields;
};

// Every record, in registration order.
std::span<const PayloadStructureRow> payloadStructureTable();
