#include "src/Tessik/PausedControllerRecord.h"

#include "src/Tessik/EngineFiles.h"

#include "foundation/HexText.h"
#include "foundation/StdText.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <unordered_set>

#include <sys/stat.h>

namespace {

constexpr char fileName[] = "PausedControllers.txt";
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

// The walk to the record at the folder. Reading makes no folder: a missing log folder is made only
// where the logs' own rule makes it, and one that cannot be made held no record.
EngineFile walkTo(const std::string &path, files::MakeFolders make)
{
    EngineFile file = guardEngineFile(path, files::MakeFolders::No);
    if (file.place || file.error != ENOENT || make == files::MakeFolders::No)
        return file;
    file = guardEngineFile(path, make);
    if (!file.place)
        file.error = ENOENT;
    return file;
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
    read_ = true;
    Reading reading;
    readPlace(home_.windowsPath, home_.make, reading);
    for (const std::string &folder : earlierFolders_)
        readPlace(folder, files::MakeFolders::No, reading);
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

void PausedControllerRecord::readPlace(const std::string &windowsPath, files::MakeFolders make, Reading &reading)
{
    EngineFile walked = walkTo(files::nativePath(windowsPath + fileName), make);
    Place place;
    place.path = walked.place ? walked.place->path() : files::shownPath(windowsPath + fileName);
    if (!walked.place) {
        place.refused = walked.reason;
        // Nothing there, or no folder: no record to read. Another user's link on the way, or a
        // folder this user may not look into: what may be there is not this user's.
        if (walked.error == EACCES)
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
        return Refusal{Obstacle::Unreadable, unreadable_, false};
    Place &home = places_.front();
    if (home.owner) {
        return Refusal{Obstacle::Foreign, {{home.path, home.refused, home.owner}}, home.known && home.uniqueIds.empty()};
    }
    if (!home.refused.empty())
        return Refusal{Obstacle::NoPlace, {{home.path, home.refused, {}}}, false};
    std::vector<std::string> named = home.uniqueIds;
    named.insert(named.end(), uniqueIds.begin(), uniqueIds.end());
    if (!write(home, named))
        return Refusal{Obstacle::NoPlace, {{home.path, std::strerror(errno), {}}}, false};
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
        } else if (!write(place, kept)) {
            stillNaming.push_back({place.path, std::strerror(errno), {}});
        }
    }
    return stillNaming;
}

bool PausedControllerRecord::namedAtHome(const std::string &uniqueId) const
{
    const Place &home = places_.front();
    return !home.owner && names(home.uniqueIds, uniqueId);
}

bool PausedControllerRecord::leftByEarlierRun(const std::string &uniqueId) const
{
    return std::any_of(places_.begin(), places_.end(),
                       [&](const Place &place) { return names(place.uniqueIds, uniqueId); });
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

bool PausedControllerRecord::write(Place &place, const std::vector<std::string> &uniqueIds)
{
    // A record that names nothing is not there: one that cannot be removed keeps what it named,
    // never an empty file.
    if (uniqueIds.empty()) {
        if (!files::removeGuarded(*place.at) && errno != ENOENT)
            return false;
        place.uniqueIds.clear();
        return true;
    }
    if (!place.cleaned) {
        files::removeAbandonedSaves(*place.at);
        place.cleaned = true;
    }
    if (!files::replaceGuardedFile(*place.at, format(uniqueIds), files::NewFileOwner::Creator))
        return false;
    place.uniqueIds = uniqueIds;
    return true;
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
