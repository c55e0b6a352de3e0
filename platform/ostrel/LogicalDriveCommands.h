#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// The logical-drive state changes of a controller: BYPASS VOLUME STATE (0x52) ends a failed
// expansion and ACCEPT MEDIA EXCHANGE (0xE0) the wait for new media, each for the logical drive
// in the drive field; REORDER LOGICAL DRIVES (0x56) gives every logical drive the number its
// position of the unit-number list holds, and refuses a list that would give two drives one
// number or a number beyond the controller's; LABEL LOGICAL DRIVE (0x57) sets the label and the
// volume identifier that IDENTIFY LOGICAL DRIVE answers.
void addLogicalDriveCommands(ResponderTable &table);

} // namespace OstrelSim
