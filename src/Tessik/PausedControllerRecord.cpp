#include "src/Tessik/PausedControllerRecord.h"

#include "src/Tessik/EngineFiles.h"

#include "foundation/HexText.h"
#include "foundation/StdText.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

void PausedControllerRecord::keepIn(std::vector<Folder> folders)
{
    std::lock_guard lock(guard_);
    folders_ = std::move(folders);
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
    writePlace_ = 0;
    read_ = true;
    Reading reading;
    for (const Folder &folder : folders_)
        readPlace(folder, reading);
    unreadable_ = reading.unreadable;
    std::unordered_set<std::string> seen;
    for (const Place &place : places_) {
        for (const std::string &uniqueId : place.uniqueIds) {
            if (seen.insert(uniqueId).second)
                reading.uniqueIds.push_back(uniqueId);
        }
    }
    return reading;
}

void PausedControllerRecord::readPlace(const Folder &folder, Reading &reading)
{
    EngineFile walked = walkTo(files::nativePath(folder.windowsPath + fileName), folder.make);
    Place place;
    place.path = walked.place ? walked.place->path() : files::shownPath(folder.windowsPath + fileName);
    if (!walked.place) {
        place.refused = walked.reason;
        // Nothing there, or no folder: no record to read. Another user's link on the way, or a
        // folder this user may not look into: what may be there is not this user's.
        if (walked.error == EACCES)
            reading.passedOver.push_back({place.path, place.refused});
        else if (walked.error != ENOENT && walked.error != ENOTDIR)
            reading.unreadable.push_back({place.path, place.refused});
        places_.push_back(std::move(place));
        return;
    }
    if (reachedBefore(*walked.place))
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
    if (!files::mayReplace(*place.at)) {
        place.refused = "it belongs to another user in a folder that others can write";
        reading.passedOver.push_back({place.path, place.refused});
        return;
    }
    const files::FileText text = files::readGuardedFile(*place.at, largestRecord);
    if (text.tooLarge) {
        place.refused = "it is larger than 64 KiB";
    } else if (!text.read && !text.missing) {
        place.refused = withoutPath(text.problem, place.path);
        // A hard link that another user may have made is theirs, as their link would be.
        if (text.error == EPERM) {
            reading.passedOver.push_back({place.path, place.refused});
            return;
        }
    } else {
        Parsed parsed = parse(text.text);
        if (!parsed.damaged) {
            place.uniqueIds = std::move(parsed.uniqueIds);
            return;
        }
        place.refused = "it is damaged: it holds a control byte that no run writes there";
    }
    reading.unreadable.push_back({place.path, place.refused});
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
    if (unreadable_.empty() && namedAnywhere(uniqueId))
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
    // A controller that a place names already is an earlier run's: it is taken out only once its
    // own resume went through.
    std::vector<std::string> unnamed;
    for (const std::string &uniqueId : uniqueIds) {
        if (!namedAnywhere(uniqueId) && !names(unnamed, uniqueId))
            unnamed.push_back(uniqueId);
    }
    if (unnamed.empty() || name(unnamed))
        return;
    for (const std::string &uniqueId : unnamed)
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
        return Refusal{true, unreadable_};
    Refusal refusal;
    for (std::size_t at = writePlace_; at < places_.size(); ++at) {
        Place &place = places_[at];
        if (!place.refused.empty()) {
            refusal.problems.push_back({place.path, place.refused});
            continue;
        }
        std::vector<std::string> named = place.uniqueIds;
        named.insert(named.end(), uniqueIds.begin(), uniqueIds.end());
        if (write(place, named)) {
            writePlace_ = at;
            return std::nullopt;
        }
        refusal.problems.push_back({place.path, std::strerror(errno)});
    }
    return refusal;
}

std::vector<PausedControllerRecord::Problem>
PausedControllerRecord::takeOut(const std::vector<std::string> &uniqueIds)
{
    std::vector<Problem> stillNaming;
    for (Place &place : places_) {
        std::vector<std::string> kept = place.uniqueIds;
        std::erase_if(kept, [&](const std::string &uniqueId) { return names(uniqueIds, uniqueId); });
        if (kept.size() != place.uniqueIds.size() && !write(place, kept))
            stillNaming.push_back({place.path, std::strerror(errno)});
    }
    return stillNaming;
}

bool PausedControllerRecord::namedAnywhere(const std::string &uniqueId) const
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
    // A record that names nothing is not there; another user's that this user may still replace is
    // emptied instead.
    if (uniqueIds.empty() && (files::removeGuarded(*place.at) || errno == ENOENT)) {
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
