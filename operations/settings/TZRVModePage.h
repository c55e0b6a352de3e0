#pragma once

#include "core/OperationReturn.h"

namespace Schema {
class TapeDrive;
}

namespace Operations {

// Switches a tape drive's TZRV mode (it then answers as a CD-ROM device) with the vendor MODE
// SELECT(6) page 0x3E, sent once through the drive's SCSI facet as a step of the result's chain.
bool sendTZRVMode(Schema::TapeDrive &tape, bool on, Core::OperationReturn &result);

} // namespace Operations
