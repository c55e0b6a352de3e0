/*
 * Copies the rows of payloadStructureTable into the PayloadDictionary, each structure before its
 * fields and its size last, with a flag that lets this happen once.
 */
#include "commands/RegisterPayloadStructures.h"

#include "commands/PayloadDictionary.h"
#include "commands/PayloadStructureTable.h"
#include "transport/CommandTiming.h"

namespace {

bool registered = false;

} // namespace

void UnregisterPayloadStructuresForTests()
{
    // Both are reset together: with the flag still set, the next registration would return early
    // and leave the dictionary empty.
    PayloadDictionary::clearForTests();
    registered = false;
}

void RegisterPayloadStructures(const bool &commandTiming)
{
    // Comes before the early return, so a repeated call can still change the switch.
    setCommandTimingEnabled(commandTiming);
    if (registered) {
        return;
    }
    registered = true;
    for (const PayloadStructureRow &structure : payloadStructureTable()) {
        PayloadDictionary::addStructure(structure.name);
        for (const PayloadFieldRow &field : structure.fields) {
            PayloadDictionary::addField(structure.name, field.name, field.offset, field.size, field.type);
        }
        PayloadDictionary::setStructureSize(structure.name, structure.size);
    }
}
