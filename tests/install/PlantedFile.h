#pragma once

#include <gtest/gtest.h>

#include <string>

#include <sys/types.h>

namespace installtest {

// Another user of the machine, who may own links and files the install runs into.
constexpr uid_t otherUser = 65534;

// A file put where the install must not write: its bytes, owner and mode 0600, to show afterwards
// that nothing reached it.
struct PlantedFile {
    std::string path;
    std::string content;
    uid_t owner;
};

// Makes the file and its folders; the owner is given only when the test runs as root.
PlantedFile plant(const std::string &path, const std::string &content, uid_t owner = otherUser);
// The file is there with the same bytes, owner and mode, and is no link.
::testing::AssertionResult untouched(const PlantedFile &file);

// The bytes of the file; empty when it cannot be read.
std::string contentOf(const std::string &path);

// A symbolic link at the path to the target, owned by the owner (lchown).
void plantLink(const std::string &path, const std::string &target, uid_t owner);

} // namespace installtest
