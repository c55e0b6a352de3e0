#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Stands in for the system's file operations deferred to the next restart: each is a pair of
// entries in the local machine's "PendingFileRenameOperations" multi-string below
// "System\CurrentControlSet\Control\Session Manager", the source as "\??\path" and the target as
// "\??\path", "!\??\path" when it replaces an existing file, or empty for a deletion. A restart
// (PendingFilesControl.h) carries them out in order.
namespace files {

// An empty target deletes the source at the restart.
std::uint32_t moveFileAtRestart(std::string_view source, std::string_view target, bool replaceExisting);

// The pending pairs as written (source, target).
std::vector<std::pair<std::u16string, std::u16string>> pendingFileOperations();

// The pair that moveFileAtRestart writes for the operation.
std::pair<std::u16string, std::u16string> pendingEntry(std::string_view source, std::string_view target,
                                                       bool replaceExisting);

} // namespace files
