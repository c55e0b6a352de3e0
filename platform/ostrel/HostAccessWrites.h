#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// What changes a storage system's controller's hosts: BMIC 0xD6 WRITE SERVER NAME, 0xD4 (the
// box's management lock) and the ACCESS CONTROL OUT service actions 0 (MANAGE ACL), 1 (DISABLE
// ACCESS CONTROLS) and 0x19 (MAINTAIN HOST ATTRIBUTES). A change takes only the controller's key
// (the empty key when it has none) and, where the controller counts generations, only the
// generation of its last report.
void addHostAccessWrites(ResponderTable &table);

} // namespace OstrelSim
