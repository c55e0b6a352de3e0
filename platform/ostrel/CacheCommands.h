#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0xC2 FLUSH/DISABLE CACHE of array and storage-system controllers: a flush is accepted, a
// disable also turns the cache off, as the next 0xC1 sense shows.
void addCacheCommands(ResponderTable &table);

} // namespace OstrelSim
