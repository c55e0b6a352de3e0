#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x92 PASS-THROUGH SPECIAL INQUIRY for the devices of a controller that are not disks (its
// `tapeDrives`: tapes, medium changers, processors by their `peripheralType`), numbered as the
// library numbers them (from 128 without SAS features): the standard inquiry with the
// description's `vendorSpecific` bytes from byte 36, the serial-number page and the maker's
// inquiry page, each answered.
void addSpecialInquiry(ResponderTable &table);

} // namespace OstrelSim
