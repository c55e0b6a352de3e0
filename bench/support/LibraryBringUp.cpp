/*
 * Brings the storage library up in one of two ways: through the engine's own bring-up, or by
 * attaching the module table's pairs and then the allow-list's remaining ones. The first way
 * enters a temporary working folder beforehand; the second stays in the current folder and keeps a
 * flag so that it attaches once.
 */
#include "bench/support/LibraryBringUp.h"

#include "src/Tessik/EngineBringUp.h"
#include "src/Tessik/EngineBringUpReset.h"
#include "src/Tessik/OperationAllowList.h"

#include "core/OperationRegistration.h"
#include "module/ModuleOperationTable.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The process's working folder while it lives; the folder it left is its current one again after.
class WorkingFolder {
public:
    WorkingFolder() : previous_(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kiva-bringup-XXXXXX").string();
        // mkdtemp writes the folder's name over the X's in place, so the string must be writable.
        // On failure path_ stays empty, the process stays where it was and the destructor does
        // nothing.
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~WorkingFolder()
    {
        if (path_.empty())
            return;
        // Error codes keep the destructor from throwing on a filesystem error. The process leaves
        // the folder before deleting it.
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

using Pair = std::pair<std::string, std::string>;

// The module table's pairs in order, each once.
std::vector<Pair> moduleTablePairs()
{
    std::vector<Pair> pairs;
    for (const Core::OperationRow &row : Core::moduleOperationRows()) {
        // The operation's name is read from an instance, so each row's operation is created once
        // just to ask for it.
        std::unique_ptr<DeviceOperationCreatorBase> creator(row.newCreator());
        Core::DeviceOperationPtr operation = creator->Create();
        Pair pair{row.typeName, operation->GetName().c_str()};
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
            pairs.push_back(pair);
    }
    return pairs;
}

bool wholeLibraryAttached = false;

} // namespace

void forgetLibraryAttachmentForTests()
{
    wholeLibraryAttached = false;
    ForgetEngineAttachmentForTests();
}

void bringUpLibrary()
{
    static WorkingFolder folder;
    bringUpEngineLibrary();
}

void bringUpWholeLibrary()
{
    registerEngineOperations();
    if (wholeLibraryAttached)
        return;
    std::vector<Pair> pairs = moduleTablePairs();
    for (const Pair &pair : pairs)
        Core::attachOperation(pair.first.c_str(), pair.second.c_str());
    // Pairs compare by text, so an allowance the table already covers is not attached a second
    // time.
    for (const OperationAllowance &pair : operationAllowList()) {
        if (std::find(pairs.begin(), pairs.end(), Pair{pair.type, pair.operation}) == pairs.end())
            Core::attachOperation(pair.type, pair.operation);
    }
    wholeLibraryAttached = true;
}
