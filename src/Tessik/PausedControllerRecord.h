#pragma once

#include "platform/files/GuardedPath.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The record of the controllers whose background activity a flash run paused and has not seen
// resumed: "PausedControllers.txt", one controller unique id a line, a backslash or a control byte
// of an id written as "\xHH". It is machine state, not a log: it may lie in each of the session's
// places (the engine's log folder, the program folder, the current folder), a run writes it at the
// first place that takes it, and every run reads it at every place (a folder reached twice counts
// once), so that a run finds what a killed run had to keep elsewhere. A controller is added before
// anything pauses it and taken out of every place naming it once its resume went through (a flash
// run's own, at the run's end). A file is there only while it names a controller, and is replaced
// whole, as one step, on the disk before the pause.
//
// A run walks to the places once, when it reads them, and keeps each checked folder open and what
// its file names in memory: adding and taking out write relative to the folder held. A flash run
// names all its controllers at once, before its first pause, and takes them out after its last
// resume (beginRun, endRun): an uninterrupted run costs one file made and flushed to the disk and
// one removed, however many controllers it flashes. Nothing else writes the record meanwhile: the
// host holds its state lock for the whole run, and the engine's calls are serialised (the lock
// below only keeps the worker and the caller apart).
//
// A run as root keeps its record root's, also in another user's folder: a user who could change it
// could hide a paused controller from the next run. Another user's record in a sticky folder that
// others can write, or one reached only through another user's link, is passed over: neither read
// nor replaced. A record that cannot be read, or holds bytes that no run writes there, keeps every
// controller from being paused while it is there: what it names is not known.
class PausedControllerRecord {
public:
    struct Folder {
        std::string windowsPath; // ending in its separator; empty for the current folder
        files::MakeFolders make;
    };
    // The places, in the order a run writes at them; what was read is forgotten.
    void keepIn(std::vector<Folder> folders);

    // A file at one place, and why it is named.
    struct Problem {
        std::string path;
        std::string reason;
    };
    struct Reading {
        // Every controller that a place names, each once, in the places' order.
        std::vector<std::string> uniqueIds;
        // Records that cannot be read or are damaged: no controller is paused while one is there.
        std::vector<Problem> unreadable;
        // Another user's records, neither read nor replaced.
        std::vector<Problem> passedOver;
    };
    // Walks to every place and reads what it holds.
    Reading read();

    // Why a controller cannot be named before its pause: records that cannot be read, or every
    // place with why it did not take the record.
    struct Refusal {
        bool unreadable = false;
        std::vector<Problem> problems;
    };
    // Names the controller (once) before anything pauses it, at the first place that takes it; a
    // controller that a place already names is named.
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
    // The files that name the controller.
    std::vector<std::string> pathsNaming(const std::string &uniqueId) const;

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

private:
    struct Place {
        std::string path;                     // the file, as its lines name it
        std::optional<files::GuardedPath> at; // the checked place, held
        std::string refused;                  // why the run cannot keep the record here; empty when it can
        std::vector<std::string> uniqueIds;   // what the file there names
        bool cleaned = false;                 // saves that a killed run left here are removed
    };

    // What a flash run did with a controller that it named (beginRun).
    enum class RunState { Named, Paused, Resumed };

    Reading readPlaces();
    bool namedAnywhere(const std::string &uniqueId) const;
    // Names controllers that no place names, at the first place that takes them.
    std::optional<Refusal> name(const std::vector<std::string> &uniqueIds);
    std::vector<Problem> takeOut(const std::vector<std::string> &uniqueIds);
    void readPlace(const Folder &folder, Reading &reading);
    void readFile(Place &place, Reading &reading);
    bool reachedBefore(const files::GuardedPath &at) const;
    bool write(Place &place, const std::vector<std::string> &uniqueIds);

    mutable std::mutex guard_;
    std::vector<Folder> folders_;
    std::vector<Place> places_;
    std::vector<Problem> unreadable_;
    bool read_ = false;
    std::size_t writePlace_ = 0;
    std::map<std::string, RunState> run_;
};
