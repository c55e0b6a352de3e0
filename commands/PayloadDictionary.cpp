/*
 * Keeps records and their fields in two fixed tables that are only appended to. A field row holds
 * the index of its record, so a record must be added before its fields and before its size is set.
 * Lookups scan from the front, so the earliest of several equal names wins. Rows do not move, so
 * pointers to them and to their names stay usable as the tables fill.
 */
#include "commands/PayloadDictionary.h"

#include <cstring>

namespace {

PayloadDictionary::StructureRow structures[PayloadDictionary::structureCapacity];
PayloadDictionary::FieldRow fields[PayloadDictionary::fieldCapacity];
uint32_t structuresUsed = 0;
uint32_t fieldsUsed = 0;

bool sameName(const char *a, const char *b)
{
    return std::strncmp(a, b, PayloadDictionary::nameLength) == 0;
}

void storeName(char (&target)[PayloadDictionary::nameLength + 1], const char *name)
{
    // The length is capped at 64, which leaves the last of the 65 characters for the terminator.
    const size_t length = strnlen(name, PayloadDictionary::nameLength);
    std::memcpy(target, name, length);
    target[length] = '\0';
}

} // namespace

void PayloadDictionary::clearForTests()
{
    // Resetting the counts is enough, since lookups stop at them and new rows overwrite the old
    // ones.
    structuresUsed = 0;
    fieldsUsed = 0;
}

void PayloadDictionary::addStructure(const char *name)
{
    if (structuresUsed == structureCapacity) {
        return;
    }
    StructureRow &row = structures[structuresUsed++];
    storeName(row.name, name);
    // The size stays 0 until setStructureSize() supplies it.
    row.size = 0;
}

void PayloadDictionary::addField(const char *structure, const char *field, const int32_t &offset, const int32_t &size,
                                 const char *type)
{
    const int32_t owner = findStructure(structure);
    if (owner < 0 || fieldsUsed == fieldCapacity) {
        return;
    }
    FieldRow &row = fields[fieldsUsed++];
    row.structure = owner;
    storeName(row.name, field);
    row.offset = offset;
    row.size = size;
    storeName(row.type, std::strstr(type, "ZQ_") != nullptr ? type + 3 : type);
}

void PayloadDictionary::setStructureSize(const char *structure, const int32_t &size)
{
    const int32_t index = findStructure(structure);
    if (index >= 0) {
        structures[index].size = size;
    }
}

uint32_t PayloadDictionary::structureCount()
{
    return structuresUsed;
}

uint32_t PayloadDictionary::fieldCount()
{
    return fieldsUsed;
}

const PayloadDictionary::StructureRow &PayloadDictionary::structureRow(uint32_t index)
{
    // The index is not checked here, so callers keep it below structureCount().
    return structures[index];
}

const PayloadDictionary::FieldRow &PayloadDictionary::fieldRow(uint32_t index)
{
    return fields[index];
}

int32_t PayloadDictionary::findStructure(const char *name)
{
    for (uint32_t i = 0; i < structuresUsed; ++i) {
        if (sameName(structures[i].name, name)) {
            return int32_t(i);
        }
    }
    return -1;
}

const PayloadDictionary::FieldRow *PayloadDictionary::findField(int32_t structure, const char *name)
{
    for (uint32_t i = 0; i < fieldsUsed; ++i) {
        if (fields[i].structure == structure && sameName(fields[i].name, name)) {
            return &fields[i];
        }
    }
    return nullptr;
}

bool PayloadDictionary::isStructureType(const char *type)
{
    // The suffix is cut from a copy, so the stored text stays whole: "BOX_INQUIRY_DATA []" is
    // looked up as "BOX_INQUIRY_DATA".
    char element[nameLength + 1];
    storeName(element, type);
    if (std::strstr(element, " []") != nullptr) {
        element[std::strlen(element) - 3] = '\0';
    }
    return findStructure(element) >= 0;
}
