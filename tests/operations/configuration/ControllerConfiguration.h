#pragma once

// What the tests of writes after a failed read compare: the controller's configuration as a
// healthy discovery reads it, and the requests a write sent that changed a device.

#include "core/OperationReturn.h"

#include <set>
#include <string>
#include <vector>

namespace ControllerConfiguration {

// Each logical drive of the tree with its layout, its array's drives and the drives and spares its
// own configuration on the controller names, one line each in number order; then each array that
// holds no logical drive, with its drives.
std::string configuration();
// The requests that changed a device: BMIC and SCSI requests that are not reads, the library told
// of a changed logical drive, and the controller's settings that the stand-ins took to their
// defaults. The bus rescan and the library's notice that a reading of the
// tree sends are left out: a failed write has the tree read again.
std::vector<std::string> writesSent();
// The numbers of the logical drives the tree shows.
std::set<std::string> logicalDriveNumbers();

// What a write did to a controller read before it, and again after it by a healthy discovery.
struct WriteOutcome {
    Core::OperationReturn result;
    std::vector<std::string> writes;
    std::string before;
    std::set<std::string> numbersBefore;
    std::string after;
    // After a failure, what the same write leaves when it is performed again on the tree read anew.
    std::string afterAgain;
};

// A write that did not answer success sent nothing, left every logical drive as it was, named none
// that was there before as made, and, performed again on the tree read anew, did what the write
// did on the whole tree. What it names as not read is the caller's to judge.
void expectNothingDoneThenTheWholeJob(const WriteOutcome &partial, const WriteOutcome &whole);

} // namespace ControllerConfiguration
