#pragma once

#include "install/CStr.h"

#include <cstdint>
#include <vector>

// Installs a plug-and-play driver package for a set of hardware identifiers: copies the INF, its
// catalogs and every file its copy lists name (with their compressed forms) from the current
// folder into the system folder's "ZOVSYSTEM\pnpdrvs", then asks the system's driver update to
// install the driver from there for each identifier.
class CWin2000PnPDriver {
public:
    enum Result {
        Installed = 0,
        NoHardwareIds = 1,
        UpdaterMissing = 2,
        UpdateFunctionMissing = 3,
        UpdateFailed = 4,
    };

    CWin2000PnPDriver(const char16_t *infFileName, bool force) : infFileName_(infFileName), force_(force) {}
    virtual ~CWin2000PnPDriver() = default;

    // Identifiers and files are kept once each; identifiers compare with case.
    void AddHardwareId(const char16_t *id);
    void AddHardwareIdText(const char16_t *text);
    // Adds the name and then its compressed form: "driver.sy_", "a.ab_", "readme._".
    void AddFile(const char16_t *name);
    // 1 when every listed file was copied into the folder; a failed copy does not stop the others.
    // A name that is not one plain name (a path, "..", a drive) fails it before anything is copied.
    int CopyDriverFiles(const char16_t *folder);
    // UpdateFailed, with no update asked for, when a file that the package holds was not copied; a
    // form of a file that the package does not hold is no failure here.
    int InstallDriver();
    int IsRebootNeeded() const { return rebootNeeded_ ? 1 : 0; }

    const std::vector<CStr> &GetFiles() const { return files_; }

private:
    // The files that the INF in the library's folder names: catalogs and copy-list entries.
    void addInfFiles();

    std::vector<CStr> hardwareIds_;
    std::vector<CStr> files_;
    CStr infFileName_;
    bool rebootNeeded_ = false;
    // A file of the package failed to copy (a name that names no file counts).
    bool packageFileMissed_ = false;
    bool force_;
};
