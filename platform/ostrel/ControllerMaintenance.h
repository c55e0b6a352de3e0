#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x17 SENSE MAINTENANCE and 0x16 SET MAINTENANCE: the controller's blink timer (duration
// and elapsed, as set) and one flag byte per physical drive it supports, bit 0 the blink bit; the
// flags lie in the record's legacy field, or behind it on a controller of more than 32 logical or
// 128 physical drives. A set replaces the timer and every flag of the table.
void addControllerMaintenance(ResponderTable &table);

} // namespace OstrelSim
