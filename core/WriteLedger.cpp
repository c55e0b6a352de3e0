/*
 * Keeps a list of open scopes per thread and copies each note into all of them. Scopes enter and
 * leave the list through their constructor and destructor, while the refresh callback is shared by
 * the whole process. AfterPartialWrite turns one scope's notes into a log line and then calls that
 * callback.
 */
#include "core/WriteLedger.h"

#include "foundation/DebugLog.h"

#include <algorithm>

namespace Core {
namespace {

std::vector<WriteLedger::Scope *> &openScopes()
{
    thread_local std::vector<WriteLedger::Scope *> scopes;
    return scopes;
}

// Installed on the host's thread before any worker thread starts; workers only read it.
WriteLedger::Refresh &installedRefresh()
{
    static WriteLedger::Refresh refresh = nullptr;
    return refresh;
}

} // namespace

WriteLedger::Scope::Scope()
{
    openScopes().push_back(this);
}

WriteLedger::Scope::~Scope()
{
    std::vector<Scope *> &scopes = openScopes();
    // The scope is searched for, so it need not be the newest, but it must end on the thread that
    // opened it: find would otherwise give the end, which erase does not accept.
    scopes.erase(std::find(scopes.begin(), scopes.end(), this));
}

bool WriteLedger::Scope::IsOutermost() const
{
    const std::vector<Scope *> &scopes = openScopes();
    // Scopes are appended, so the front is the oldest one still open.
    return !scopes.empty() && scopes.front() == this;
}

void WriteLedger::Note(const Common::string &what)
{
    for (Scope *scope : openScopes())
        scope->taken_.push_back(what);
}

bool WriteLedger::Listening()
{
    return !openScopes().empty();
}

void WriteLedger::NoteRefusal(const Common::string &what, const Common::string &device)
{
    for (Scope *scope : openScopes()) {
        // Both lists grow together, so entry i of one belongs to entry i of the other.
        scope->refused_.push_back(what);
        scope->refusing_.push_back(device);
    }
}

void WriteLedger::NoteRefusedWrite(const Common::string &what)
{
    for (Scope *scope : openScopes())
        scope->refusedWrites_.push_back(what);
}

void WriteLedger::RequireRefresh()
{
    for (Scope *scope : openScopes())
        scope->refreshRequired_ = true;
}

void WriteLedger::SetRefresh(Refresh refresh)
{
    installedRefresh() = refresh;
}

void WriteLedger::AfterPartialWrite(const DevicePtr &device, const Common::string &operationName, const Scope &scope)
{
    Common::string taken;
    // Notes A and B become "A, B".
    for (const Common::string &what : scope.Taken())
        taken += (taken.empty() ? "" : ", ") + what;
    // Only the first refused write is named, and only when nothing was taken.
    if (taken.empty() && !scope.RefusedWrites().empty())
        Common::DebugLog::printf("%s failed after the device refused %s; the tree is read again",
                                 operationName.c_str(), scope.RefusedWrites().front().c_str());
    else if (taken.empty())
        Common::DebugLog::printf("%s failed after a read the device refused; the tree is read again",
                                 operationName.c_str());
    else
        Common::DebugLog::printf("%s failed after the device took: %s; the tree is read again",
                                 operationName.c_str(), taken.c_str());
    if (installedRefresh() != nullptr && device.get() != nullptr)
        installedRefresh()(device);
}

} // namespace Core
