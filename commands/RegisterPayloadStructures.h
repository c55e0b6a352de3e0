#pragma once

// The command layer's module initialiser: stores the command-timing switch of the transport, then
// registers every controller payload record with its fields in the PayloadDictionary. Discovery
// calls it on every run; the records are registered once per process, so a second run after a
// clean-up neither duplicates them nor overflows the dictionary.
void RegisterPayloadStructures(const bool &commandTiming);

// Tests only, never the product: the dictionary emptied and the records registered again by the
// next call, as in a new process.
void UnregisterPayloadStructuresForTests();
