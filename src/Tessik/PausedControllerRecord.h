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
// "\xHH". The rules:
// - It is machine state: every later run finds it, whichever package folder, user or log folder it
//   has. A run names controllers only in its home, the engine's log folder, and reads every record
//   file there ("PausedControllers.txt", "PausedControllers-" a tag ".txt"); records that earlier
//   engines kept in the program folder or the current folder are read and taken out, never made.
// - A controller is named before anything pauses it, and taken out of every place naming it once its
//   resume went through. A file is there only while it names a controller, made or replaced whole,
//   on the disk before the pause. Where the home takes no record, nothing is paused.
// - A run writes only a file that it made or read, while its name still holds that file, and makes
//   its own under a name that no file holds: what another user leaves never keeps it from naming.
// - A resume does no harm: a record is read to resume what it names wherever the run may not write
//   it (root's record whoever runs; in a run as root, another user's own regular file, never through
//   their link), and such a record is never written. Any other user's record is passed over. A
//   record of the run's own that cannot be read, or holds bytes no run writes, keeps every
//   controller from being paused while it is there; another user's is only said.
// - A whole record of the run's own under a record's save name (a machine that ended in its rename,
//   a run killed before it) is a record again, whatever its date (wholeRecordOfTheRunsOwn): no lock
//   that another user can take makes the run pass over it.
//
// What it costs: a run walks to the places once, keeps what they name in memory and the home folder
// open (one descriptor however many files it holds), and has them read on a thread of the record's
// own while the engine discovers the devices (readAhead). A flash run names all its controllers at
// once before its first pause and takes them out after its last resume (beginRun, endRun): one file
// made and flushed and one removed, however many controllers it flashes. The run's end takes its
// record from the name at once and leaves freeing the file, which may wait for the disk, to the
// record's thread; a run killed before that leaves a killed save of a name that is no record's,
// which the next record made there removes. Nothing else writes the run's records meanwhile: the
// host keeps one user's runs on a log folder apart, other users' runs never write them, and the
// engine's calls are serialised by the lock below.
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
