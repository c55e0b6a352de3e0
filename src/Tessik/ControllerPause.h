#pragma once

#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "core/OperationReturn.h"

// The pause and the resume of a controller's background activity and hot-plug events around a
// flash, through the library's background-activity operation, kept in the record of paused
// controllers (PausedControllerRecord): nothing pauses a controller that the record does not name,
// and a resume that went through takes it out. A run that ended without its resume is finished by
// the next, which resumes the controllers the record names before anything else.

// The controller's background-activity operation, taken before anything is paused and kept for the
// resume: a rediscovery that fails to read the controller withdraws the operation from it, and the
// controller must still be resumed. Null when the controller does not offer it.
Core::DeviceOperationPtr backgroundActivityOperation(const Core::DevicePtr &controller);

// Pauses or resumes, keeping hot-plug events off during the pause.
Core::OperationReturn setBackgroundActivity(const Core::DevicePtr &controller,
                                            const Core::DeviceOperationPtr &operation, const char *state);

// Before anything may pause the controller: names it in the record. False, with a log line that
// names the record and why, when the record cannot be written: then nothing may pause it.
bool recordPause(const Core::DevicePtr &controller);
// After a resume that went through outside the engine's own (the controller flash resumes itself).
void forgetPause(const Core::DevicePtr &controller);

// Resumes background activity and hot-plug events: 0, or 9 when the controller has not taken the
// resume. A resume that went through takes the controller out of the record.
int resumeBackgroundActivity(const Core::DevicePtr &controller, const Core::DeviceOperationPtr &operation);

// Resumes each controller of the tree that the record names, logging each; one that is not found or
// that refuses the resume stays in the record for a later run.
void resumeControllersLeftPaused(const Core::DevicePtr &root);
