#include "src/Tessik/PausedControllerRecord.h"

#include "src/Tessik/EngineFiles.h"

#include "foundation/HexText.h"
#include "foundation/StdText.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace {

constexpr char fileName[] = "PausedControllers.txt";
// The names of the further records at the home: the stem, a tag, the extension.
constexpr std::string_view taggedStem = "PausedControllers-";
constexpr std::string_view extension = ".txt";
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

// Every record file in the folder, "PausedControllers.txt" first and the others in the order of
// their names; only that one where the folder cannot be listed.
std::vector<std::string> recordNames(const files::GuardedPath &folder)
{
    std::vector<std::string> names;
    const int listing = ::openat(folder.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (entries == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return {fileName};
    }
    while (const dirent *entry = ::readdir(entries)) {
        if (recordName(entry->d_name) && entry->d_name != std::string_view(fileName))
            names.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), fileName);
    return names;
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

// Whether the name still holds the file that was read or made there.
bool stillHolds(const files::GuardedPath &at, dev_t device, ino_t inode)
{
    struct stat status {};
    if (::fstatat(at.folder, at.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return device == 0 || (status.st_dev == device && status.st_ino == inode);
}

} // namespace

void PausedControllerRecord::keepIn(Folder home, std::vector<std::string> earlierFolders)
{
    std::lock_guard lock(guard_);
    home_ = std::move(home);
    earlierFolders_ = std::move(earlierFolders);
    places_.clear();
    unreadable_.clear();
    read_ = false;
}

PausedControllerRecord::Reading PausedControllerRecord::read()
{
    std::lock_guard lock(guard_);
    return readPlaces();
}

PausedControllerRecord::Reading PausedControllerRecord::readPlaces()
{
    places_.clear();
    unreadable_.clear();
    run_.clear();
    foldersRead_.clear();
    mine_.reset();
    homeCleaned_ = false;
    read_ = true;
    Reading reading;
    readHome(reading);
    for (const std::string &folder : earlierFolders_)
        readEarlier(folder, reading);
    std::copy_if(reading.unreadable.begin(), reading.unreadable.end(), std::back_inserter(unreadable_),
                 [](const Problem &problem) { return !problem.owner; });
    std::unordered_set<std::string> seen;
    for (const Place &place : places_) {
        for (const std::string &uniqueId : place.uniqueIds) {
            if (seen.insert(uniqueId).second)
                reading.uniqueIds.push_back(uniqueId);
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
        // Nothing there, or no folder: no record to read. Another user's link on the way, or a
        // folder this user may not look into: what may be there is not this user's.
        if (folder.error == EACCES)
            reading.passedOver.push_back({homePath_, homeRefused_, {}});
        else if (folder.error != ENOENT && folder.error != ENOTDIR)
            reading.unreadable.push_back({homePath_, homeRefused_, {}});
        return;
    }
    homeRefused_.clear();
    folderReadBefore(*folder.path);
    for (const std::string &name : recordNames(*folder.path))
        readPlace(home_.windowsPath + name, files::MakeFolders::No, reading, true);
    homeFolder_ = std::move(folder.path);
}

void PausedControllerRecord::readEarlier(const std::string &folder, Reading &reading)
{
    // One folder read under two names (the program folder is the current folder) is read once.
    const files::Guarded walked = walkToFolder(folder, files::MakeFolders::No);
    if (walked.path && folderReadBefore(*walked.path))
        return;
    readPlace(folder + fileName, files::MakeFolders::No, reading, false);
}

bool PausedControllerRecord::folderReadBefore(const files::GuardedPath &folder)
{
    struct stat status {};
    if (::fstat(folder.folder, &status) != 0)
        return false;
    const std::pair<dev_t, ino_t> identity{status.st_dev, status.st_ino};
    if (std::find(foldersRead_.begin(), foldersRead_.end(), identity) != foldersRead_.end())
        return true;
    foldersRead_.push_back(identity);
    return false;
}

void PausedControllerRecord::readPlace(const std::string &windowsPath, files::MakeFolders make, Reading &reading,
                                       bool atHome)
{
    EngineFile walked = guardEngineFile(files::nativePath(windowsPath), make);
    Place place;
    place.atHome = atHome;
    place.path = walked.place ? walked.place->path() : files::shownPath(windowsPath);
    if (!walked.place) {
        place.refused = walked.reason;
        // Nothing there, or no folder: no record to read. Another user's link on the way, or a
        // folder this user may not look into: what may be there is not this user's; so is a folder
        // of another user at the record's name.
        struct stat named {};
        const bool others = ::lstat(files::nativePath(windowsPath).c_str(), &named) == 0 && named.st_uid != ::geteuid();
        if (walked.error == EACCES || (others && walked.error != ENOENT && walked.error != ENOTDIR))
            reading.passedOver.push_back({place.path, place.refused, {}});
        else if (walked.error != ENOENT && walked.error != ENOTDIR)
            reading.unreadable.push_back({place.path, place.refused, {}});
        places_.push_back(std::move(place));
        return;
    }
    if (!places_.empty() && reachedBefore(*walked.place))
        return;
    place.at = std::move(walked.place);
    readFile(place, reading);
    places_.push_back(std::move(place));
}

void PausedControllerRecord::readFile(Place &place, Reading &reading)
{
    struct stat status {};
    if (::fstatat(place.at->folder, place.at->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    const files::FileText text = files::readGuardedFile(*place.at, largestRecord);
    if (text.missing)
        return;
    place.device = text.device;
    place.inode = text.inode;
    // A hard link that another user may have made is theirs, as their link would be.
    if (text.error == EPERM) {
        place.refused = withoutPath(text.problem, place.path);
        reading.passedOver.push_back({place.path, place.refused, {}});
        return;
    }
    // Whose the file is, as the file that was opened tells it; the name's, when none was opened.
    const uid_t owner = text.owner != static_cast<uid_t>(-1) ? text.owner : status.st_uid;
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
        // An empty record (an earlier engine could leave one) names nothing and goes.
        if (place.uniqueIds.empty() && !place.owner)
            files::removeGuarded(*place.at);
        return;
    }
    if (!place.owner)
        place.refused = problem;
    reading.unreadable.push_back({place.path, problem, place.owner});
}

bool PausedControllerRecord::reachedBefore(const files::GuardedPath &at) const
{
    struct stat folder {};
    if (::fstat(at.folder, &folder) != 0)
        return false;
    return std::any_of(places_.begin(), places_.end(), [&](const Place &place) {
        struct stat earlier {};
        return place.at && place.at->name == at.name && ::fstat(place.at->folder, &earlier) == 0 &&
               earlier.st_dev == folder.st_dev && earlier.st_ino == folder.st_ino;
    });
}

std::optional<PausedControllerRecord::Refusal> PausedControllerRecord::add(const std::string &uniqueId)
{
    std::lock_guard lock(guard_);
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
    std::lock_guard lock(guard_);
    if (const auto named = run_.find(uniqueId); named != run_.end()) {
        named->second = RunState::Resumed;
        return {};
    }
    return takeOut({uniqueId});
}

void PausedControllerRecord::beginRun(const std::vector<std::string> &uniqueIds)
{
    std::lock_guard lock(guard_);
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
    std::lock_guard lock(guard_);
    std::vector<std::string> done;
    for (const auto &[uniqueId, state] : run_) {
        if (state != RunState::Paused)
            done.push_back(uniqueId);
    }
    run_.clear();
    return takeOut(done);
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
    if (!homeCleaned_) {
        files::removeAbandonedSaves(first);
        homeCleaned_ = true;
    }
    // Whatever holds a name (another user's file, link or pipe) keeps it: the record takes another.
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const std::string name = attempt == 0 ? std::string(fileName) : taggedName();
        if (!files::createGuardedFile(first, name, format(uniqueIds), files::NewFileOwner::Creator)) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        Place place;
        place.at = homeFolder_->sibling(name);
        place.path = place.at->path();
        place.uniqueIds = uniqueIds;
        place.known = true;
        place.atHome = true;
        place.cleaned = true;
        struct stat made {};
        if (::fstatat(place.at->folder, name.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0) {
            place.device = made.st_dev;
            place.inode = made.st_ino;
        }
        return place;
    }
    errno = EEXIST;
    return std::nullopt;
}

std::vector<PausedControllerRecord::Problem>
PausedControllerRecord::takeOut(const std::vector<std::string> &uniqueIds)
{
    std::vector<Problem> stillNaming;
    for (Place &place : places_) {
        std::vector<std::string> kept = place.uniqueIds;
        std::erase_if(kept, [&](const std::string &uniqueId) { return names(uniqueIds, uniqueId); });
        if (kept.size() == place.uniqueIds.size())
            continue;
        if (place.owner) {
            place.uniqueIds = std::move(kept);
            stillNaming.push_back({place.path, place.refused, place.owner});
        } else if (std::string problem = write(place, kept); !problem.empty()) {
            stillNaming.push_back({place.path, problem, {}});
        }
    }
    return stillNaming;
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

std::vector<std::string> PausedControllerRecord::pathsNaming(const std::string &uniqueId) const
{
    std::lock_guard lock(guard_);
    std::vector<std::string> paths;
    for (const Place &place : places_) {
        if (names(place.uniqueIds, uniqueId))
            paths.push_back(place.path);
    }
    return paths;
}

std::string PausedControllerRecord::write(Place &place, const std::vector<std::string> &uniqueIds)
{
    // A record that names nothing is not there: one that cannot be removed keeps what it named,
    // never an empty file. Only a regular file of the run's own user is removed.
    if (uniqueIds.empty()) {
        if (!files::removeGuarded(*place.at) && errno != ENOENT)
            return std::strerror(errno);
        place.uniqueIds.clear();
        return {};
    }
    // Only the file that was read or made there is replaced: whatever took its name since (in a
    // folder of another user, theirs) is left as it is.
    if (!stillHolds(*place.at, place.device, place.inode))
        return "another file has taken its name since it was read";
    if (!place.cleaned) {
        files::removeAbandonedSaves(*place.at);
        place.cleaned = true;
    }
    if (!files::replaceGuardedFile(*place.at, format(uniqueIds), files::NewFileOwner::Creator))
        return std::strerror(errno);
    struct stat written {};
    if (::fstatat(place.at->folder, place.at->name.c_str(), &written, AT_SYMLINK_NOFOLLOW) == 0) {
        place.device = written.st_dev;
        place.inode = written.st_ino;
    }
    place.uniqueIds = uniqueIds;
    return {};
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
