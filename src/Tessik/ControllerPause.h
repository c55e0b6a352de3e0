#pragma once

#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "core/OperationReturn.h"

#include <vector>

// The pause and the resume of a controller's background activity and hot-plug events around a
// flash, through the library's background-activity operation, kept in the record of paused
// controllers (PausedControllerRecord): nothing pauses a controller that the record does not name,
// and a resume that went through takes it out. A run that ended without its resume is finished by
// the next, which resumes the controllers the record names before anything else. Every line about
// the record says what it is for and what the user can do.

// The controller's background-activity operation, taken before anything is paused and kept for the
// resume: a rediscovery that fails to read the controller withdraws the operation from it, and the
// controller must still be resumed. Null when the controller does not offer it.
Core::DeviceOperationPtr backgroundActivityOperation(const Core::DevicePtr &controller);

// Pauses or resumes, keeping hot-plug events off during the pause.
Core::OperationReturn setBackgroundActivity(const Core::DevicePtr &controller,
                                            const Core::DeviceOperationPtr &operation, const char *state);

// Before anything may pause the controller: names it in the record. False, with a line on the
// console and in the log that names the record, why and what lets the update go on, when a record
// of the run's own cannot be read, another user's is at the log folder, or the log folder takes no
// record: then nothing may pause it.
bool recordPause(const Core::DevicePtr &controller);
// Before a flash run's first pause: names every controller that it may pause, in one write on the
// disk, so that each pause finds its controller named. When the record cannot take them, nothing is
// named: each pause then names its own controller, and says why it cannot.
void recordPauses(const std::vector<Core::DevicePtr> &controllers);
// After the run's last resume: takes out its controllers that it resumed or did not pause, and says
// a record that still names them.
void settlePauses();
// After a resume that went through outside the engine's own (the controller flash resumes itself):
// takes it out of the record, and says a record that still names it.
void forgetPause(const Core::DevicePtr &controller);

// Resumes background activity and hot-plug events: 0, or 9 when the controller has not taken the
// resume. A resume that went through takes the controller out of the record.
int resumeBackgroundActivity(const Core::DevicePtr &controller, const Core::DeviceOperationPtr &operation);

// Starts reading the record at every place while the caller goes on, for resumeControllersNamed.
void readRecordAhead();
// Reads the record at every place and resumes each controller of the tree that it names, once,
// logging each; one that is not found or that refuses the resume stays in the record for a later
// run. A record that cannot be read or is passed over is said, and so is one of another user that
// still names what this run resumed.
void resumeControllersNamed(const Core::DevicePtr &root);
