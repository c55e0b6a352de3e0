#include "src/Tessik/PausedControllerRecord.h"

#include "src/Tessik/EngineFiles.h"

#include "foundation/HexText.h"
#include "foundation/StdText.h"
#include "platform/faults/StandInCall.h"
#include "platform/files/PreparedSave.h"
#include "platform/files/SetAside.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <sys/file.h>
#include <sys/stat.h>

namespace {

constexpr char fileName[] = "PausedControllers.txt";
// The names of the further records at the home: the stem, a tag, the extension.
constexpr std::string_view taggedStem = "PausedControllers-";
constexpr std::string_view extension = ".txt";
// What a run's end sets aside is left as a killed save of this name, which is no record's: a set-aside
// that a killed run left is never read as a record, not even once the machine has restarted.
constexpr char endedName[] = "PausedControllers.ended";
constexpr std::string_view tagLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t tagLength = 12;
constexpr int nameAttempts = 100;
// A record names a few controllers; one far larger is not this engine's.
constexpr std::size_t largestRecord = 64 * 1024;

bool escaped(unsigned char c)
{
    return c == '\\' || c < 0x20 || c == 0x7F;
}

// A byte that `format` never writes as it is: the text holding one was written by something else.
bool foreign(unsigned char c)
{
    return c != '\n' && escaped(c) && c != '\\';
}

// The byte that "\xHH" at the position stands for, when it is one.
std::optional<char> escapeAt(std::string_view line, std::size_t at)
{
    unsigned int value = 0;
    if (at + 3 >= line.size() || line[at] != '\\' || line[at + 1] != 'x' ||
        Common::parseHex32(Common::fromStdString(std::string(line.substr(at + 2, 2))), value) != 0)
        return std::nullopt;
    return static_cast<char>(value);
}

std::string decoded(std::string_view line)
{
    std::string id;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const std::optional<char> byte = escapeAt(line, at);
        id += byte.value_or(line[at]);
        at += byte ? 3 : 0;
    }
    return id;
}

bool names(const std::vector<std::string> &uniqueIds, const std::string &uniqueId)
{
    return std::find(uniqueIds.begin(), uniqueIds.end(), uniqueId) != uniqueIds.end();
}

// The walk to a folder that may hold records. A missing log folder is made only where the logs' own
// rule makes it, and one that cannot be made held no record.
files::Guarded walkToFolder(const std::string &windowsPath, files::MakeFolders make)
{
    const std::string path = windowsPath.empty() ? std::string(".") : files::nativePath(windowsPath);
    files::Guarded folder = files::guardFolder(path, files::MakeFolders::No);
    if (!folder.path && folder.error == ENOENT && make == files::MakeFolders::Yes) {
        folder = files::guardFolder(path, make);
        folder.error = folder.path ? 0 : ENOENT;
    }
    folder.problem = withoutPath(folder.problem, path);
    return folder;
}

bool recordName(std::string_view name)
{
    if (name == fileName)
        return true;
    return name.size() > taggedStem.size() + extension.size() && name.starts_with(taggedStem) &&
           name.ends_with(extension);
}

// What the listing of the home finds.
struct Listing {
    // Every record file in the folder, "PausedControllers.txt" first and the others in the order of
    // their names; only that one, with errno, where the folder cannot be listed.
    std::vector<std::string> names;
    // The saves of records there, in the order of their names.
    std::vector<std::string> saves;
    // Records that runs' ends set aside are there.
    bool setAside = false;
    bool listed = false;
};

Listing listHome(const files::GuardedPath &folder)
{
    Listing listing;
    const int descriptor = ::openat(folder.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = descriptor < 0 ? nullptr : ::fdopendir(descriptor);
    listing.listed = entries != nullptr;
    if (!listing.listed) {
        const int error = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        errno = error;
        listing.names = {fileName};
        return listing;
    }
    while (const dirent *entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (recordName(name) && name != fileName)
            listing.names.push_back(name);
        else if (PausedControllerRecord::saveOfARecord(name))
            listing.saves.push_back(name);
        else if (files::detail::isSavingName(name, files::detail::savingPrefix(endedName)))
            listing.setAside = true;
    }
    ::closedir(entries);
    std::sort(listing.names.begin(), listing.names.end());
    std::sort(listing.saves.begin(), listing.saves.end());
    listing.names.insert(listing.names.begin(), fileName);
    return listing;
}

bool outOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

// Whether the opened save holds a whole record that only a run of the run's own user can have made:
// a regular file of that user with no other name, that no save holds any more, and whose text ends
// with a line's end and holds no byte that no run writes there. Runs of one user on one log folder
// are kept apart, so a save of the user's that the run reads was left by a run that has ended: killed
// before its rename, or on a machine that ended before the file system kept the rename. A resume
// does no harm, so what it names is read whatever its date.
bool wholeRecordOfTheRunsOwn(int descriptor, const files::GuardedPath &at)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        status.st_nlink != 1)
        return false;
    // A save holds its file, which nobody else may open, until it is whole on the disk. A lock on a
    // file that others may open (given its mode, or left by an earlier engine) could be anyone's,
    // and says nothing.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0 && ::flock(descriptor, LOCK_SH | LOCK_NB) != 0)
        return false;
    const files::FileText text = files::readOpenedFile(descriptor, at, largestRecord);
    return text.read && !text.text.empty() && text.text.back() == '\n' &&
           !PausedControllerRecord::parse(text.text).damaged;
}

files::FileIdentity identityOf(const struct stat &status)
{
    return {status.st_dev, status.st_ino};
}

// Whose the name is at a second look, after the first was refused: nothing when it is gone. A name
// that another user can shape may change between the two looks: the look is a stand-in call, so
// that a change at that moment can be staged.
std::optional<uid_t> ownerAtSecondLook(int folder, const std::string &name)
{
    const faults::StandInCall call("files.lookAgain", name);
    struct stat named {};
    if (call.fault() || ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return named.st_uid;
}

// Why the name, checked as it is now, may not be written or removed: it must still hold the file
// that the run read or made there. Empty when it does.
std::string changedSince(const files::GuardedPath &at, const files::FileIdentity &file)
{
    struct stat named {};
    if (::fstatat(at.folder, at.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return std::strerror(errno);
    if (!file.known() || identityOf(named) != file)
        return "another file has taken its name since it was read";
    return {};
}

// A name for a further record, that no file is likely to hold.
std::string taggedName()
{
    static std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                (static_cast<std::uint64_t>(::getpid()) << 32);
    std::string name(taggedStem);
    for (std::size_t i = 0; i < tagLength; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        name += tagLetters[(seed >> 33) % tagLetters.size()];
    }
    return name + std::string(extension);
}

} // namespace

PausedControllerRecord::~PausedControllerRecord() = default;

void PausedControllerRecord::keepIn(Folder home, std::vector<std::string> earlierFolders)
{
    const std::unique_lock lock = settle();
    home_ = std::move(home);
    earlierFolders_ = std::move(earlierFolders);
    places_.clear();
    unreadable_.clear();
    read_ = false;
}

PausedControllerRecord::Reading PausedControllerRecord::read()
{
    const std::unique_lock lock = settle(Ahead::Keep);
    if (!ahead_)
        return readPlaces();
    Reading reading = std::move(*ahead_);
    ahead_.reset();
    return reading;
}

void PausedControllerRecord::readAhead()
{
    chores_.post([this] {
        std::lock_guard lock(guard_);
        ahead_.reset();
        try {
            ahead_ = readPlaces();
        } catch (...) {
            // Nothing read ahead: read reads the places itself, and fails where its caller sees it.
        }
    });
}

std::unique_lock<std::mutex> PausedControllerRecord::settle(Ahead ahead)
{
    // The places as the chores leave them: read ahead, and the file of a record removed at the last
    // run's end freed.
    chores_.finish();
    std::unique_lock lock(guard_);
    if (ahead == Ahead::Drop)
        ahead_.reset();
    return lock;
}

PausedControllerRecord::Reading PausedControllerRecord::readPlaces()
{
    places_.clear();
    unreadable_.clear();
    run_.clear();
    foldersRead_.clear();
    reached_.clear();
    mine_.reset();
    homeCleaned_ = false;
    read_ = true;
    Reading reading;
    readHome(reading);
    for (const std::string &folder : earlierFolders_)
        readEarlier(folder, reading);
    std::copy_if(reading.unreadable.begin(), reading.unreadable.end(), std::back_inserter(unreadable_),
                 [](const Problem &problem) { return !problem.owner; });
    std::unordered_map<std::string, std::size_t> at;
    for (const Place &place : places_) {
        for (const std::string &uniqueId : place.uniqueIds) {
            const auto [named, fresh] = at.emplace(uniqueId, reading.named.size());
            if (fresh)
                reading.named.push_back({uniqueId, {}, place.owner});
            Named &controller = reading.named[named->second];
            controller.paths.push_back(place.path);
            if (!place.owner)
                controller.owner.reset();
        }
    }
    return reading;
}

void PausedControllerRecord::readHome(Reading &reading)
{
    homePath_ = files::shownPath(home_.windowsPath + fileName);
    homeFolder_.reset();
    files::Guarded folder = walkToFolder(home_.windowsPath, home_.make);
    if (!folder.path) {
        homeRefused_ = folder.problem;
        homeObstacle_ = Obstacle::NoPlace;
        // The logs make no folder where the drive's own folder is missing: it could not be made
        // under the drive root, and that is what keeps the record out.
        const bool onDrive = home_.windowsPath.size() > 2 && home_.windowsPath[1] == ':';
        const std::string drive = onDrive ? files::nativePath(home_.windowsPath.substr(0, 2)) : std::string();
        if (folder.error == ENOENT && home_.make == files::MakeFolders::No && !drive.empty()) {
            if (const files::Guarded made = files::guardFolder(drive, files::MakeFolders::Yes); !made.path) {
                homeRefused_ = withoutPath(made.problem, drive);
                homeObstacle_ = Obstacle::NoDrive;
            }
        }
        // Nothing there, or no folder: no record to read. Another user's link on the way, a folder
        // this user may not look into, or one that cannot be opened for want of descriptors: what may
        // be there is not known to be this user's.
        const bool lacking = outOfDescriptors(folder.error);
        if (folder.error == EACCES || lacking)
            reading.passedOver.push_back({homePath_, homeRefused_, {}, lacking});
        else if (folder.error != ENOENT && folder.error != ENOTDIR)
            reading.unreadable.push_back({homePath_, homeRefused_, {}});
        return;
    }
    homeRefused_.clear();
    homeFolder_ = std::move(folder.path);
    Listing listing = listHome(*homeFolder_);
    savesUnread_ = false;
    for (const std::string &save : listing.saves) {
        if (std::optional<std::string> record = recover(save, reading))
            listing.names.push_back(std::move(*record));
    }
    // A folder listed without saves of a record or set-aside records has none to clean up before the
    // run's record is made; one with a save that could not be looked into has none that may be.
    homeCleaned_ = savesUnread_ || (listing.listed && listing.saves.empty() && !listing.setAside);
    if (!listing.listed) {
        const int error = errno;
        const std::string others = homeFolder_->sibling(std::string(taggedStem) + "*" + std::string(extension)).path();
        reading.passedOver.push_back(
            {others, "the folder cannot be listed: " + std::string(std::strerror(error)), {}, outOfDescriptors(error)});
    }
    struct stat status {};
    const files::FileIdentity home =
        ::fstat(homeFolder_->folder, &status) == 0 ? identityOf(status) : files::FileIdentity{};
    foldersRead_.push_back(home);
    for (const std::string &name : listing.names)
        readHomeName(name, home, reading);
}

std::optional<std::string> PausedControllerRecord::recover(const std::string &save, Reading &reading)
{
    // Another user's save is theirs, and may be one that their run is writing now: it is not opened.
    struct stat status {};
    if (::fstatat(homeFolder_->folder, save.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
        return std::nullopt;
    const files::GuardedPath at = homeFolder_->sibling(save);
    std::string problem;
    const int descriptor = at.folder < 0 ? -1 : files::openGuarded(at, O_RDONLY, 0, problem);
    if (descriptor < 0) {
        const int error = errno;
        // What it names is not known, and it is no killed save that the clean-up may take.
        if (outOfDescriptors(error)) {
            reading.passedOver.push_back(
                {at.path(), "it cannot be opened: " + std::string(std::strerror(error)), {}, true});
            savesUnread_ = true;
        }
        return std::nullopt;
    }
    const bool whole = wholeRecordOfTheRunsOwn(descriptor, at);
    ::close(descriptor);
    if (!whole)
        return std::nullopt;
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        std::string name = taggedName();
        if (::renameat2(homeFolder_->folder, save.c_str(), homeFolder_->folder, name.c_str(), RENAME_NOREPLACE) == 0)
            return name;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

void PausedControllerRecord::readHomeName(const std::string &name, const files::FileIdentity &folder,
                                          Reading &reading)
{
    // A link or a folder at the name is walked to as any other place, so that it is judged and
    // named as every path is; a file is read through the folder held, without a walk from "/".
    struct stat named {};
    if (::fstatat(homeFolder_->folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            readPlace(home_.windowsPath + name, reading, true);
        return;
    }
    if (S_ISLNK(named.st_mode) || S_ISDIR(named.st_mode)) {
        readPlace(home_.windowsPath + name, reading, true);
        return;
    }
    const files::GuardedPath at = homeFolder_->sibling(name);
    Place place;
    place.atHome = true;
    place.name = name;
    place.path = at.path();
    reached_.insert({folder, name});
    if (at.folder < 0) {
        const int error = errno;
        place.refused = "it cannot be opened: " + std::string(std::strerror(error));
        reading.passedOver.push_back({place.path, place.refused, {}, outOfDescriptors(error)});
        places_.push_back(std::move(place));
        return;
    }
    readFile(place, at, reading);
    places_.push_back(std::move(place));
}

void PausedControllerRecord::readEarlier(const std::string &folder, Reading &reading)
{
    // One folder read under two names (the program folder is the current folder) is read once, and
    // one that holds no record is not walked to again.
    const files::Guarded walked = walkToFolder(folder, files::MakeFolders::No);
    struct stat status {};
    if (walked.path && ::fstat(walked.path->folder, &status) == 0) {
        if (std::find(foldersRead_.begin(), foldersRead_.end(), identityOf(status)) != foldersRead_.end())
            return;
        foldersRead_.push_back(identityOf(status));
        struct stat named {};
        if (::fstatat(walked.path->folder, fileName, &named, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return;
    }
    readPlace(folder + fileName, reading, false);
}

void PausedControllerRecord::readPlace(const std::string &windowsPath, Reading &reading, bool atHome)
{
    const std::string native = files::nativePath(windowsPath);
    EngineFile walked = guardEngineFile(native, files::MakeFolders::No);
    Place place;
    place.atHome = atHome;
    place.walk = native;
    place.path = walked.place ? walked.place->path() : files::shownPath(windowsPath);
    if (!walked.place) {
        place.refused = walked.reason;
        // Nothing there, or no folder: no record to read. Another user's link on the way, a folder
        // this user may not look into, or a walk short of descriptors: what may be there is not
        // known to be this user's. Any other refusal (a folder at the record's name) is the run's
        // own record only while the name is the run's user's at a second look: one that is gone by
        // then, or another user's, is passed over.
        if (walked.error == ENOENT || walked.error == ENOTDIR) {
            places_.push_back(std::move(place));
            return;
        }
        const bool lacking = outOfDescriptors(walked.error);
        const std::optional<uid_t> owner =
            walked.error == EACCES || lacking ? std::nullopt : ownerAtSecondLook(AT_FDCWD, native);
        if (owner == ::geteuid())
            reading.unreadable.push_back({place.path, place.refused, {}});
        else if (walked.error == EACCES || lacking || owner)
            reading.passedOver.push_back({place.path, place.refused, {}, lacking});
        else
            reading.passedOver.push_back({place.path, place.refused + "; the name was gone at a second look", {}});
        places_.push_back(std::move(place));
        return;
    }
    struct stat folder {};
    if (::fstat(walked.place->folder, &folder) == 0 && !reached_.insert({identityOf(folder), walked.place->name}).second)
        return;
    readFile(place, *walked.place, reading);
    places_.push_back(std::move(place));
}

void PausedControllerRecord::readFile(Place &place, const files::GuardedPath &at, Reading &reading)
{
    struct stat status {};
    if (::fstatat(at.folder, at.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    const files::FileText text = files::readGuardedFile(at, largestRecord);
    if (text.missing)
        return;
    place.file = {text.device, text.inode};
    // A hard link that another user may have made is theirs, as their link would be; a file that
    // the run could not open for want of descriptors is not known to be the run's own.
    if (text.error == EPERM || outOfDescriptors(text.error)) {
        place.refused = withoutPath(text.problem, place.path);
        reading.passedOver.push_back({place.path, place.refused, {}, outOfDescriptors(text.error)});
        return;
    }
    // Whose the file is, as the file that was opened tells it; where none was opened, as the name
    // is at both looks: gone, or another user's, at the second is not the run's own.
    uid_t owner = text.owner;
    if (owner == static_cast<uid_t>(-1)) {
        owner = status.st_uid;
        const std::optional<uid_t> again = owner == ::geteuid() ? ownerAtSecondLook(at.folder, at.name) : owner;
        if (again != ::geteuid() && owner == ::geteuid()) {
            place.refused = withoutPath(text.problem, place.path);
            reading.passedOver.push_back(
                {place.path, place.refused + (again ? "" : "; the name was gone at a second look"), {}});
            return;
        }
    }
    if (owner != ::geteuid()) {
        place.owner = owner;
        place.refused = "it is another user's record";
        // Only root's record, or in a run as root any user's, may be trusted to name controllers.
        if (owner != 0 && ::geteuid() != 0) {
            reading.passedOver.push_back(
                {place.path, "it belongs to user " + std::to_string(owner) + ", neither this user nor root", owner});
            return;
        }
    }
    std::string problem;
    if (text.tooLarge) {
        problem = "it is larger than 64 KiB";
    } else if (!text.read) {
        problem = withoutPath(text.problem, place.path);
    } else if (Parsed parsed = parse(text.text); parsed.damaged) {
        problem = "it is damaged: it holds a control byte that no run writes there";
    } else {
        place.uniqueIds = std::move(parsed.uniqueIds);
        place.known = true;
        // An empty record (an earlier engine could leave one) names nothing and goes, while its name
        // still holds the file read.
        if (place.uniqueIds.empty() && !place.owner && changedSince(at, place.file).empty())
            files::removeGuarded(at);
        return;
    }
    if (!place.owner)
        place.refused = problem;
    reading.unreadable.push_back({place.path, problem, place.owner});
}

std::optional<PausedControllerRecord::Refusal> PausedControllerRecord::add(const std::string &uniqueId)
{
    const std::unique_lock lock = settle();
    if (!read_)
        readPlaces();
    if (const auto named = run_.find(uniqueId); named != run_.end()) {
        named->second = RunState::Paused;
        return std::nullopt;
    }
    if (unreadable_.empty() && namedAtHome(uniqueId))
        return std::nullopt;
    return name({uniqueId});
}

std::vector<PausedControllerRecord::Problem> PausedControllerRecord::remove(const std::string &uniqueId)
{
    const std::unique_lock lock = settle();
    if (const auto named = run_.find(uniqueId); named != run_.end()) {
        named->second = RunState::Resumed;
        return {};
    }
    return takeOut({uniqueId});
}

void PausedControllerRecord::beginRun(const std::vector<std::string> &uniqueIds)
{
    const std::unique_lock lock = settle();
    if (!read_)
        readPlaces();
    run_.clear();
    // A controller that an earlier run named is that run's: it is taken out only once its own resume
    // went through. Named only at a place that not every run reads, it is named at the home too.
    std::vector<std::string> unnamed;
    std::vector<std::string> ours;
    for (const std::string &uniqueId : uniqueIds) {
        if (!namedAtHome(uniqueId) && !names(unnamed, uniqueId))
            unnamed.push_back(uniqueId);
        if (!leftByEarlierRun(uniqueId))
            ours.push_back(uniqueId);
    }
    if (!unnamed.empty() && name(unnamed))
        return;
    for (const std::string &uniqueId : ours)
        run_[uniqueId] = RunState::Named;
}

std::vector<PausedControllerRecord::Problem> PausedControllerRecord::endRun()
{
    const std::unique_lock lock = settle();
    std::vector<std::string> done;
    for (const auto &[uniqueId, state] : run_) {
        if (state != RunState::Paused)
            done.push_back(uniqueId);
    }
    run_.clear();
    return takeOut(done, Freeing::Later);
}

std::optional<PausedControllerRecord::Refusal> PausedControllerRecord::name(const std::vector<std::string> &uniqueIds)
{
    if (!unreadable_.empty())
        return Refusal{Obstacle::Unreadable, unreadable_};
    if (!homeFolder_)
        return Refusal{homeObstacle_, {{homePath_, homeRefused_, {}}}};
    // The run's own record, while it still names controllers, takes these too; once an earlier
    // install of the load took it out, a new one is made.
    if (mine_ && !places_[*mine_].uniqueIds.empty()) {
        Place &mine = places_[*mine_];
        std::vector<std::string> named = mine.uniqueIds;
        named.insert(named.end(), uniqueIds.begin(), uniqueIds.end());
        if (std::string problem = write(mine, named); !problem.empty())
            return Refusal{Obstacle::NoPlace, {{mine.path, problem, {}}}};
        return std::nullopt;
    }
    std::optional<Place> made = make(uniqueIds);
    if (!made)
        return Refusal{Obstacle::NoPlace, {{homePath_, std::strerror(errno), {}}}};
    if (!mine_) {
        mine_ = places_.size();
        places_.emplace_back();
    }
    places_[*mine_] = std::move(*made);
    return std::nullopt;
}

std::optional<PausedControllerRecord::Place> PausedControllerRecord::make(const std::vector<std::string> &uniqueIds)
{
    const files::GuardedPath first = homeFolder_->sibling(fileName);
    if (first.folder < 0)
        return std::nullopt;
    if (!homeCleaned_) {
        files::removeAbandonedSaves(first);
        files::removeAbandonedSaves(homeFolder_->sibling(endedName));
        homeCleaned_ = true;
    }
    // Written and flushed once, whichever name it then takes.
    std::optional<files::PreparedSave> save = files::PreparedSave::make(first, files::NewFileOwner::Creator);
    Place place;
    if (!save || !save->write(format(uniqueIds), &place.file))
        return std::nullopt;
    // Whatever holds a name (another user's file, link or pipe) keeps it: the record takes another.
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const std::string name = attempt == 0 ? std::string(fileName) : taggedName();
        if (!save->place(name)) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        place.name = name;
        place.path = files::detail::joined(first.folderPath, name);
        place.uniqueIds = uniqueIds;
        place.known = true;
        place.atHome = true;
        place.cleaned = true;
        return place;
    }
    errno = EEXIST;
    return std::nullopt;
}

std::vector<PausedControllerRecord::Problem>
PausedControllerRecord::takeOut(const std::vector<std::string> &uniqueIds, Freeing freeing)
{
    std::vector<Problem> stillNaming;
    // What records of the run's own still named when another file took their name (nothing names
    // it any more), and the lines about those records.
    std::vector<std::string> lost;
    std::vector<std::size_t> losing;
    for (std::size_t at = 0; at < places_.size(); ++at) {
        Place &place = places_[at];
        std::vector<std::string> kept = place.uniqueIds;
        std::erase_if(kept, [&](const std::string &uniqueId) { return names(uniqueIds, uniqueId); });
        if (kept.size() == place.uniqueIds.size())
            continue;
        if (place.owner) {
            place.uniqueIds = std::move(kept);
            stillNaming.push_back({place.path, place.refused, place.owner});
            continue;
        }
        std::string problem = write(place, kept, freeing);
        if (problem.empty())
            continue;
        if (!kept.empty() && nameTaken(place)) {
            for (const std::string &uniqueId : kept) {
                if (!names(lost, uniqueId))
                    lost.push_back(uniqueId);
            }
            losing.push_back(stillNaming.size());
            place.uniqueIds.clear();
            if (mine_ == at)
                mine_.reset();
        }
        stillNaming.push_back({place.path, std::move(problem), {}});
    }
    if (lost.empty())
        return stillNaming;
    // Named again, under a name of their own, so that a later run still resumes them.
    const std::optional<Refusal> refusal = name(lost);
    const std::string where = refusal ? "; the controllers it still named are in no record now: " +
                                            refusal->problems.front().reason
                                      : "; the controllers it still named are named in " + places_[*mine_].path +
                                            " now";
    for (const std::size_t problem : losing)
        stillNaming[problem].reason += where;
    return stillNaming;
}

bool PausedControllerRecord::nameTaken(const Place &place) const
{
    std::string problem;
    const std::optional<files::GuardedPath> at = reach(place, problem);
    return at && !changedSince(*at, place.file).empty();
}

bool PausedControllerRecord::namedAtHome(const std::string &uniqueId) const
{
    return std::any_of(places_.begin(), places_.end(), [&](const Place &place) {
        return place.atHome && !place.owner && names(place.uniqueIds, uniqueId);
    });
}

bool PausedControllerRecord::leftByEarlierRun(const std::string &uniqueId) const
{
    for (std::size_t at = 0; at < places_.size(); ++at) {
        if (at != mine_ && names(places_[at].uniqueIds, uniqueId))
            return true;
    }
    return false;
}

std::optional<files::GuardedPath> PausedControllerRecord::reach(const Place &place, std::string &problem) const
{
    if (!place.name.empty()) {
        files::GuardedPath at = homeFolder_->sibling(place.name);
        if (at.folder < 0) {
            problem = std::strerror(errno);
            return std::nullopt;
        }
        return at;
    }
    EngineFile walked = guardEngineFile(place.walk, files::MakeFolders::No);
    if (!walked.place)
        problem = walked.reason;
    return std::move(walked.place);
}

std::string PausedControllerRecord::write(Place &place, const std::vector<std::string> &uniqueIds, Freeing freeing)
{
    std::string problem;
    const std::optional<files::GuardedPath> at = reach(place, problem);
    if (!at)
        return problem;
    struct stat named {};
    if (uniqueIds.empty() && ::fstatat(at->folder, at->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT) {
        place.uniqueIds.clear();
        return {};
    }
    // Only the file that was read or made there is replaced or removed, checked as the name is now:
    // whatever took its name since (another run's record; in a folder of another user, theirs) is
    // left as it is.
    if (std::string changed = changedSince(*at, place.file); !changed.empty())
        return changed;
    // A record that names nothing is not there: one that cannot be removed keeps what it named,
    // never an empty file. Only a regular file of the run's own user is removed.
    if (uniqueIds.empty()) {
        if (!removeFile(*at, place, freeing) && errno != ENOENT)
            return std::strerror(errno);
        place.uniqueIds.clear();
        return {};
    }
    if (!place.cleaned) {
        files::removeAbandonedSaves(*at);
        place.cleaned = true;
    }
    if (!files::replaceGuardedFile(*at, format(uniqueIds), files::NewFileOwner::Creator, &place.file))
        return std::strerror(errno);
    place.uniqueIds = uniqueIds;
    return {};
}

bool PausedControllerRecord::removeFile(const files::GuardedPath &at, const Place &place, Freeing freeing)
{
    if (freeing == Freeing::Now || place.name.empty())
        return files::removeGuarded(at);
    // Set aside as a killed save, which the next record made there removes.
    const std::optional<files::GuardedPath> aside = files::setAside(at, endedName);
    if (!aside)
        return false;
    // Freed through the home folder that the record holds: nothing replaces it before the chores are
    // done (settle). The chore holds no descriptor of its own, so that a run's end holds only what
    // the run held when its state's save was proven before the flash, whenever the chore runs: the
    // last save of the state never finds the descriptor it needs taken.
    chores_.post([folder = homeFolder_->folder, name = aside->name, path = aside->path(), file = place.file] {
        const faults::StandInCall call("files.freeSetAside", path);
        if (!call.fault())
            files::removeSetAside(folder, name, file);
    });
    return true;
}

std::optional<std::string> PausedControllerRecord::saveOfARecord(const std::string &name)
{
    const std::size_t infix = name.rfind(files::detail::savingInfix);
    if (infix == std::string::npos)
        return std::nullopt;
    std::string record = name.substr(0, infix);
    if (!recordName(record) || !files::detail::isSavingName(name, files::detail::savingPrefix(record)))
        return std::nullopt;
    return record;
}

PausedControllerRecord::Parsed PausedControllerRecord::parse(std::string_view text)
{
    Parsed parsed;
    if (std::any_of(text.begin(), text.end(), [](char c) { return foreign(static_cast<unsigned char>(c)); })) {
        parsed.damaged = true;
        return parsed;
    }
    std::unordered_set<std::string> seen;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string uniqueId = decoded(text.substr(0, end));
        if (!uniqueId.empty() && seen.insert(uniqueId).second)
            parsed.uniqueIds.push_back(std::move(uniqueId));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return parsed;
}

std::string PausedControllerRecord::format(const std::vector<std::string> &uniqueIds)
{
    std::string text;
    for (const std::string &id : uniqueIds) {
        for (const char c : id) {
            if (escaped(static_cast<unsigned char>(c)))
                text += std::string("\\x") + Common::toHexString(c).c_str();
            else
                text += c;
        }
        text += '\n';
    }
    return text;
}
