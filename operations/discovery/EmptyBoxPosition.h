#pragma once

#include "transport/SCSIStatus.h"

namespace Operations {

// Whether a failed SENSE BUS PARAMETERS says that nothing sits at the position asked: a controller
// refuses the question for an empty position with ILLEGAL REQUEST. Any other failure leaves the
// position unknown.
bool IsEmptyBoxPosition(const SCSIStatus &outcome);

} // namespace Operations
