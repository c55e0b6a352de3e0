#pragma once

#include <chrono>
#include <optional>
#include <string>

// The host program's own settings. They come from the environment, never from the command line,
// which goes to the component unchanged: the engine takes any argument that begins with "/d",
// "/i", "/t", "/v" or "/x" as an option, so a path such as "/tmp/state.json" would become one.
//
// The host enters the package folder before it loads the component: every path setting is taken
// from the folder that the host started in, made absolute once, before anything reads it. A
// relative setting is refused when that folder is gone; ".." is left for the file system to take.
// No default lands in a folder that other users can write: without HOME or XDG_STATE_HOME the
// user's home folder comes from the user database, and without one the setting must be given.
struct HostSettings {
    // KIVA_FLEET_FILE: the simulated machine's fleet description; none means the built-in fleet.
    std::optional<std::string> fleetFile;
    // KIVA_STATE_FILE: what earlier runs flashed, read before and written after an install;
    // by default "kiva/fleet-state.json" in the user's state folder. Made absolute here; the host
    // checks it (links of the user or root only) and names it by the file it resolves to.
    std::string stateFile;
    // Whether the state's place is the default one, under the user's home.
    bool stateFileDefault = false;
    // KIVA_PACKAGE_DIR: the folder with the package descriptor, which the host runs from; by
    // default the one installed beside the host ("../share/kiva/package").
    std::string packageFolder;
    // KIVA_STATE_LOCK_WAIT: how many whole seconds, from 0 to `longestLockWait`, a run waits for
    // another host's run against the same state, or with the same log folder, to end before it gives
    // up; 60 by default.
    std::chrono::seconds stateLockWait{60};
    // The component library installed beside the host ("../lib/kiva/libkiva_component.so").
    std::string componentLibrary;

    static constexpr std::chrono::seconds longestLockWait{86400};

    // The settings, or the line that says why one of them cannot be used.
    struct Read;
    static Read fromEnvironment();
};

struct HostSettings::Read {
    HostSettings settings;
    std::optional<std::string> problem;
};
