#pragma once

// What the engine says about the record of paused controllers, as a user reads it in its log and on
// the console. Header-only.

#include <string>

namespace testsupport {

// A controller of slot 1 that the record named, resumed by the next run.
inline std::string resumedLine(const std::string &uniqueId)
{
    return "Resumed background activity and hot-plug events on the controller in slot 1 (" + uniqueId +
           "), which an earlier run named in the record of paused controllers and ended before resuming.";
}

// A controller of slot 1 that another user's record named, resumed by a run that cannot know
// whether the run that named it has ended.
inline std::string resumedFromOthersLine(const std::string &uniqueId, const std::string &owner)
{
    return "Resumed background activity and hot-plug events on the controller in slot 1 (" + uniqueId +
           "), which a run as " + owner + " named in the record of paused controllers and has not taken out.";
}

// What the record is for and what the user can do, on the line after each line about it.
inline const std::string recordPurpose = "The record of paused controllers names the controllers whose background "
                                         "activity an update paused and has not seen resumed, so that a later run "
                                         "resumes them; ";
inline const std::string mayBeRemoved = recordPurpose + "once the controllers it names run normally, it can be removed.";
inline const std::string removingLetsItGoOn =
    recordPurpose + "once the controllers it names run normally, removing it lets the update go on.";
// The folder that every later run reads the record in, and that a flash run must be able to keep
// it in.
inline std::string aPlaceLetsItGoOn(const std::string &logFolder)
{
    return recordPurpose + "the update goes on once the folder " + logFolder +
           " takes it: every later run looks for it there.";
}
// After a controller that the record named is resumed.
inline const std::string nothingToDo = recordPurpose + "nothing needs doing about a controller that a run resumed.";
// After a resume that the controller refused.
inline const std::string keepIt =
    recordPurpose + "a later run tries the resume again: keep it until the controllers it names run normally.";

} // namespace testsupport
