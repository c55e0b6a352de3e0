#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// MODE SELECT(6) to a tape drive, with the vendor page 0x3E whose byte 2 bit 0 switches the TZRV
// mode: while it is on, the drive's inquiry answers peripheral type 5 (CD/DVD), else 1 (tape).
// Any other page, or a parameter list shorter than the header and the page, is refused as an
// invalid field.
void addTapeModeSelect(ResponderTable &table);

} // namespace OstrelSim
