#pragma once

#include "commands/payloads/CacheConfigStatus.h"
#include "platform/ostrel/ControllerModel.h"
#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0xC2 FLUSH/DISABLE CACHE of array and storage-system controllers: a flush is accepted, a
// disable also turns the cache off, as the next 0xC1 sense shows. BMIC 0xC0 divides the cache
// memory between reading and writing: the read and write sizes it carries must not add up to more
// than the memory (else ILLEGAL REQUEST, ASC 0x24); the next sense shows them and the read
// percentage they make, and the set switches what CacheSwitches.h says.
void addCacheCommands(ResponderTable &table);

// The memory fields of the 0xC1 reply: total, shift factor, the memory without battery, the
// no-battery write cache, the split sizes and, where there is memory, the split's percentages.
void putCacheMemory(_CACHE_CONFIG_STATUS &reply, const ControllerModel &model);

} // namespace OstrelSim
