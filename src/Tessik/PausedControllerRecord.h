#pragma once

#include "src/Tessik/RecordChores.h"

#include "platform/files/GuardedPath.h"
#include "platform/files/WholeFile.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

// The record of the controllers whose background activity a flash run paused and has not seen
// resumed: one controller unique id a line, a backslash or a control byte of an id written as
// "\xHH". It is machine state, not a log: every later run must find it, whichever package folder it
// starts from, whichever user starts it and wherever its own logs land. So a run names controllers
// only in its home, the engine's log folder, which every run reads whole: every record file there
// ("PausedControllers.txt", and "PausedControllers-" a tag ".txt") is read. A run makes its own
// record under a name that no file holds, "PausedControllers.txt" where it is free, and never
// writes a file it did not make: what another user leaves in the log folder, whatever it is, never
// keeps a run from naming its controllers. Where the home takes no record, nothing is paused.
// Records that earlier engines kept in the program folder or the current folder are read too, and
// the controllers they name resumed and taken out, but no run names a controller there. A
// controller is added before anything pauses it and taken out of every place naming it once its
// resume went through (a flash run's own, at the run's end). A file is there only while it names a
// controller, and is made or replaced whole, as one step, on the disk before the pause.
//
// A run walks to the places once, when it reads them, and keeps what their files name in memory, and
// the home folder open: one descriptor, however many files the folder holds. Each file is read
// through the folder held, and closed once read. The engine has the places read while it discovers
// the devices (readAhead), on a thread of the record's own, and takes the reading once it needs it.
// Adding and taking out reach a file again (by its name in the folder held, or by a new walk to a
// place elsewhere) and write or remove it only while its name still holds the file that the run read
// or made there. A flash run names all its controllers at once, before its first pause, and takes
// them out after its last resume (beginRun, endRun): an uninterrupted run costs one file made and
// flushed to the disk and one removed, however many controllers it flashes. The run's end takes its
// record from the name at once (a rename, which frees nothing) and leaves freeing the file to the
// record's thread: on a file system that discards what it frees, the removal waits for the disk as
// long as the flush did, and nothing needs that wait. A run killed before the file is freed leaves
// it as a killed save of a name that is no record's, which the next record made there removes;
// nothing reads it, even once the machine has restarted. A whole record of the run's own under a
// record's save name is a record again, whatever its date: a machine that ended after the save's
// flush and before the file system kept its rename leaves one (its clock may since have been set
// back, or the machine restored from a snapshot), and so does a run killed before its rename, whose
// controllers a resume leaves as they are. It is renamed to a further record name, and read as a
// record (wholeRecordOfTheRunsOwn says what whole is). Nothing else writes the run's records meanwhile: the
// host holds the home's lock for the whole run (every run of the user that keeps its record there
// takes it, whatever its state file; other users' runs never write this user's records), and the
// engine's calls are serialised (the lock below keeps the worker, the caller and the record's
// thread apart).
//
// A resume does no harm, so a run reads a record only to resume what it names wherever it may not
// write it: root's record whoever runs, and, in a run as root, another user's own regular file
// (its owner as the opened file tells it, never reached through another user's link). Such a
// record is never written, replaced or removed, so another user cannot make root write through it
// and root makes no file of theirs its own; the run says that it still names what it resumed. Any
// other user's record, or one reached only through another user's link, is passed over. A record of
// the run's own that cannot be read, or holds bytes that no run writes there, keeps every controller
// from being paused while it is there: what it names is not known. Another user's is only said. A
// place is the run's own only when it is known to be: a name that cannot be read as a file (a
// folder in its place) is looked at again, and one that is gone by then, or another user's at either
// look, is passed over; so is one that the run cannot open for want of descriptors.
class PausedControllerRecord {
public:
    PausedControllerRecord() = default;
    PausedControllerRecord(const PausedControllerRecord &) = delete;
    PausedControllerRecord &operator=(const PausedControllerRecord &) = delete;
    ~PausedControllerRecord();

    struct Folder {
        std::string windowsPath; // ending in its separator; empty for the current folder
        files::MakeFolders make;
    };
    // The home, and the folders where earlier engines kept the record; what was read is forgotten.
    void keepIn(Folder home, std::vector<std::string> earlierFolders);

    // A file at one place, and why it is named.
    struct Problem {
        std::string path;
        std::string reason;
        // The user whose record it is, when it is not this run's user's: read, never written.
        std::optional<uid_t> owner;
        // Not looked into for want of descriptors: whose it is and what it names are not known.
        bool noDescriptor = false;
    };
    // A controller that the places name, and the files that name it.
    struct Named {
        std::string uniqueId;
        std::vector<std::string> paths;
        // The user whose run named it, when only records of another user name it: that run may
        // still be flashing.
        std::optional<uid_t> owner;
    };
    struct Reading {
        // Every controller that a place names, each once, in the places' order.
        std::vector<Named> named;
        // Records that cannot be read or are damaged: while one of the run's own is there, no
        // controller is paused.
        std::vector<Problem> unreadable;
        // Records that are not read: another user's that this run may not trust.
        std::vector<Problem> passedOver;
    };
    // Walks to every place and reads what it holds: the reading that readAhead started, when one did
    // and nothing has changed the places since.
    Reading read();
    // Starts the reading on the record's thread, for the next read to take.
    void readAhead();

    // Why a controller cannot be named before its pause.
    enum class Obstacle {
        Unreadable, // a record of the run's own cannot be read: problems name them
        NoPlace,    // the home takes no record: the problem says why
        NoDrive     // the drive's folder under the drive root cannot be made: the problem says why
    };
    struct Refusal {
        Obstacle obstacle = Obstacle::NoPlace;
        std::vector<Problem> problems;
    };
    // Names the controller (once) at the home before anything pauses it; a controller that the home
    // already names is named.
    std::optional<Refusal> add(const std::string &uniqueId);
    // Takes the controller out of every place naming it: the places that still name it, with why.
    std::vector<Problem> remove(const std::string &uniqueId);

    // Names the controllers of a flash run at once, before its first pause. Until endRun, adding one
    // of them only notes that it may be paused, and taking it out only notes its resume: they stay
    // named until the run's end, so a run killed at any moment leaves named every controller it may
    // have paused (the next run resumes them all, which does no harm). When nothing can be named
    // so, each pause names its controller itself, and says why it cannot.
    void beginRun(const std::vector<std::string> &uniqueIds);
    // Takes out the run's controllers that it resumed or did not pause: the places that still name
    // them, with why.
    std::vector<Problem> endRun();

    // The record's text and back: every id that `format` wrote comes back, each once; an escape
    // that is not "\xHH" stays as its characters, and empty lines name nothing. A text holding a
    // control byte other than the line's end was not written by `format`: it is damaged, and names
    // nothing that could be trusted.
    struct Parsed {
        std::vector<std::string> uniqueIds;
        bool damaged = false;
    };
    static Parsed parse(std::string_view text);
    static std::string format(const std::vector<std::string> &uniqueIds);
    // The record whose save makes a file of that name in its folder, when one does.
    static std::optional<std::string> saveOfARecord(const std::string &name);

private:
    struct Place {
        std::string path;                   // the file, as its lines name it
        std::string name;                   // its name in the home folder held; empty: reached by `walk`
        std::string walk;                   // the native path walked to reach it again, when it has no name
        std::string refused;                // why the run cannot keep the record here; empty when it can
        std::optional<uid_t> owner;         // another user's record: read only
        std::vector<std::string> uniqueIds; // what the file there names; another user's: not yet resumed
        bool known = false;                 // the file was read: it names what uniqueIds holds
        bool atHome = false;                // in the home, which every run reads
        bool cleaned = false;               // saves that a killed run left here are removed
        files::FileIdentity file;           // the file read or made, while the name holds it
    };

    // What a flash run did with a controller that it named (beginRun).
    enum class RunState { Named, Paused, Resumed };
    // When a removed record's file is freed: at once, or after the run's end, which need not wait for
    // the disk to free it.
    enum class Freeing { Now, Later };

    Reading readPlaces();
    void readHome(Reading &reading);
    // A save of a record at the home that holds a whole record of the run's own, renamed to a further
    // record name: the name, or nullopt when it is left.
    std::optional<std::string> recover(const std::string &save, Reading &reading);
    void readHomeName(const std::string &name, const files::FileIdentity &folder, Reading &reading);
    void readEarlier(const std::string &folder, Reading &reading);
    bool namedAtHome(const std::string &uniqueId) const;
    // Named by an earlier run, and not taken out since.
    bool leftByEarlierRun(const std::string &uniqueId) const;
    // Names controllers that the home does not name, at the home.
    std::optional<Refusal> name(const std::vector<std::string> &uniqueIds);
    // A new record of the run's own at the home, under a name that no file holds: the place, or
    // nullopt with errno.
    std::optional<Place> make(const std::vector<std::string> &uniqueIds);
    std::vector<Problem> takeOut(const std::vector<std::string> &uniqueIds, Freeing freeing = Freeing::Now);
    // Another file holds the name of the place, or none does: the run's file is not there any more.
    bool nameTaken(const Place &place) const;
    // Walks to a place and reads it.
    void readPlace(const std::string &windowsPath, Reading &reading, bool atHome);
    void readFile(Place &place, const files::GuardedPath &at, Reading &reading);
    // The place reached again, for a write: nullopt with why.
    std::optional<files::GuardedPath> reach(const Place &place, std::string &problem) const;
    // Writes the run's own record; why it could not, or empty.
    std::string write(Place &place, const std::vector<std::string> &uniqueIds, Freeing freeing = Freeing::Now);
    // Removes the run's own record at the place reached; false with errno.
    bool removeFile(const files::GuardedPath &at, const Place &place, Freeing freeing);
    // Waits for the record's thread, then holds the lock; what it read ahead is dropped unless kept.
    enum class Ahead { Keep, Drop };
    std::unique_lock<std::mutex> settle(Ahead ahead = Ahead::Drop);

    mutable std::mutex guard_;
    Folder home_;
    std::vector<std::string> earlierFolders_;
    std::optional<files::GuardedPath> homeFolder_; // held once read; none where it takes no record
    std::string homePath_;                         // the record's first name at the home, as lines name it
    std::string homeRefused_;                      // why the home takes no record
    Obstacle homeObstacle_ = Obstacle::NoPlace;
    bool homeCleaned_ = false;
    bool savesUnread_ = false; // a save of a record at the home could not be looked into
    std::vector<files::FileIdentity> foldersRead_;
    // Each place read, by its folder and name: one reached again through a link is read once.
    std::set<std::pair<files::FileIdentity, std::string>> reached_;
    std::vector<Place> places_;
    std::optional<std::size_t> mine_; // the record that this run made
    std::vector<Problem> unreadable_;
    bool read_ = false;
    std::map<std::string, RunState> run_;
    std::optional<Reading> ahead_; // what readAhead read, until read takes it
    // Last, so that it ends, with what it has left to do, before anything its chores reach.
    RecordChores chores_;
};
