#pragma once

#include "platform/files/FilesControl.h"
#include "tests/support/scratch/ScratchFolder.h"

#include <string>

namespace installtest {

// A scratch folder that is the current folder, a drive root of its own, a default system, no
// devices, no protected keys, services stopped with the database free, no count of enumerations,
// no failing stand-in calls and the other stand-ins at rest: what every install-framework test
// starts from.
class InstallScene {
public:
    InstallScene();
    ~InstallScene();

    // Writes a file into the current folder.
    void write(const std::string &name, const std::string &content) const { folder_.write(name, content); }
    // Writes a file on the mapped drive C: ("Zov/x.dll") and gives its native path.
    std::string writeOnDriveC(const std::string &relative, const std::string &content) const;
    // The native path of a path on the mapped drive C:.
    std::string onDriveC(const std::string &relative) const;
    // The folder that holds the mapped drives.
    const std::string &driveRoot() const { return drives_.path(); }

private:
    // The machine the stand-ins model without a test's changes: no device setup faults, no files in
    // use, no devices by name, the default computer system.
    static void resetStandIns();

    testsupport::ScratchFolder folder_;
    files::control::TemporaryDriveRoot drives_;
};

// The whole package descriptor with the given elements inside zov_package.
std::string package(const std::string &inside);

std::u16string wide(const std::string &utf8);
std::string narrow(const std::u16string &text);

} // namespace installtest
