#pragma once

class BMICDevice;

// The pause and the resume of a controller's background activity around a processor flash, with
// their progress lines. Housekeeping: whether the controller took the command is not looked at.
// The request parameter is 1 while hot-plug events are to stay off, else 0.
void pauseBackgroundActivityForFlash(BMICDevice &bmic, bool disableHotPlugEvents);
void resumeBackgroundActivityAfterFlash(BMICDevice &bmic, bool disableHotPlugEvents);
