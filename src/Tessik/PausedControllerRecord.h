#pragma once

#include <string>
#include <string_view>
#include <vector>

// The record of the controllers whose background activity a flash run paused and has not seen
// resumed: "PausedControllers.txt" beside the engine log, in the folder where the session writes
// it (the engine's log folder, engineLogFolder, unless that cannot be used), one controller unique
// id a line, a backslash or a control byte of an id written as "\xHH". A controller is added
// before anything pauses it and taken out once its resume went through, so a run that ended without
// its resume (killed, the resume refused, the controller away) leaves it named for the next run.
// The file is there only while it names a controller, and is replaced whole, as one step, through
// the guarded path walk. Calls of one process are serialised; runs of two processes are kept apart
// by the host's own lock.
namespace PausedControllerRecord {

// The record's native path.
std::string path();
// From now on the record is kept in the folder (a Windows path ending in its separator, or empty
// for the current folder), where the session writes its engine log.
void keepIn(const std::string &windowsFolder);

struct Contents {
    std::vector<std::string> uniqueIds;
    // Why the record cannot be read, after its path; empty when it was read or is not there.
    std::string problem;
};
Contents read();

// Adds the unique id (once): empty, or why the record cannot be written, after its path.
std::string add(const std::string &uniqueId);
// Takes the unique id out: empty, or why the record cannot be written, after its path.
std::string remove(const std::string &uniqueId);

// The record's text and back: every id that `format` wrote comes back; an escape that is not
// "\xHH" stays as its characters, and empty lines name nothing.
std::vector<std::string> parse(std::string_view text);
std::string format(const std::vector<std::string> &uniqueIds);

} // namespace PausedControllerRecord
