#pragma once

#include <string_view>

// Names that an INF or a package gives to files and folders are input: whoever wrote the package
// must not reach a file outside the folder the name is meant for.
namespace install {

// One name inside its folder: not empty, not "." or "..", with no separator and no drive or
// stream colon, so joining it to a folder never leaves that folder; and well-formed UTF-16 (no
// unpaired surrogate), so that it names exactly one file.
bool isOneName(std::u16string_view name);

// A folder below another, as an INF gives it after a folder id: one or more names joined with
// backslashes (or slashes), each of them one name as above, and no separator first. Empty names
// between separators are allowed, as the path layer drops them.
bool isFolderBelow(std::u16string_view folder);

} // namespace install
