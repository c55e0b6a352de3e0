#pragma once

#include "src/Tessik/PausedControllerRecord.h"

#include "foundation/Singleton.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The session under the flash engine: its options and status, the session log ("zovsetup.log",
// appended to) and the engine log (the foundation logger's output, set aside as ".old" once it
// holds more than 1 MiB), both in the system drive's "\zovsystem\log" folder, the record of
// paused controllers at the same places, and the banner. Until `run` opens the logs, the session
// log is standard error.
class PellisComponent : public ie::Singleton<PellisComponent> {
public:
    PellisComponent();
    virtual ~PellisComponent();
    PellisComponent(const PellisComponent &) = delete;
    PellisComponent &operator=(const PellisComponent &) = delete;

    // Splits the program path (the first argument) into folder and name, opens the logs and writes
    // the banner.
    virtual void run(const std::string &version, int argc, const char *const *argv);
    virtual void reset() {}

    void openLogs();
    // To standard output unless silent, and to the session log when it is a file.
    [[gnu::format(printf, 2, 3)]] void print(const char *format, ...);
    // To the session log and the engine log.
    [[gnu::format(printf, 2, 3)]] void logToFile(const char *format, ...);
    void logSeparator(char c);
    void logTimestamped(const char *message);
    void logCommandLine(int argc, const char *const *argv);

    bool isFlashRequested() const { return upgradeAllowed_ || rewriteAllowed_ || downgradeAllowed_; }

    const std::string &getName() const { return name_; }
    void setName(const std::string &name) { name_ = name; }
    const std::string &getRomFile() const { return romFile_; }
    void setRomFile(const std::string &file) { romFile_ = file; }
    const std::string &getRomVersion() const { return romVersion_; }
    void setRomVersion(const std::string &version) { romVersion_ = version; }
    const std::string &getDiscoveryFile() const { return discoveryFile_; }
    void setDiscoveryFile(const std::string &file) { discoveryFile_ = file; }
    void addTarget(const std::string &target) { targets_.push_back(target); }
    // Empty when there is none.
    std::string getFirstTarget() const { return targets_.empty() ? std::string() : targets_.front(); }
    int getStatus() const { return status_; }
    void setStatus(int status) { status_ = status; }
    bool isSilent() const { return silent_; }
    void setSilent(bool silent) { silent_ = silent; }
    bool isUpgradeAllowed() const { return upgradeAllowed_; }
    void setUpgradeAllowed(bool allowed) { upgradeAllowed_ = allowed; }
    bool isRewriteAllowed() const { return rewriteAllowed_; }
    void setRewriteAllowed(bool allowed) { rewriteAllowed_ = allowed; }
    bool isDowngradeAllowed() const { return downgradeAllowed_; }
    void setDowngradeAllowed(bool allowed) { downgradeAllowed_ = allowed; }
    void setListOnly(bool listOnly) { listOnly_ = listOnly; }
    void setRebootRequired(bool required) { rebootRequired_ = required; }
    void setLogFileName(const std::string &name) { engineLogName_ = name; }
    void setDeviceType(const std::string &type) { deviceType_ = type; }
    void setDefaultDuration(int seconds) { duration_ = seconds; }
    void setAltName(const std::string &name) { altName_ = name; }
    void addSoftwareKey(const std::string &name, const std::string &expectedPath)
    {
        softwareKeys_.emplace_back(name, expectedPath);
    }

    PausedControllerRecord &pausedControllers() { return pausedControllers_; }
    // Whether the engine log went to a file; without one, its lines reach the console already (the
    // host's `log |` lines, or standard error where no host follows).
    bool engineLogKept() const { return engineLog_ >= 0; }
    // A notice about one of the engine's own files (a log that cannot be opened or written), said
    // once by its caller: on standard error, or under "/s", where standard error keeps the host's
    // one line, in the engine log; where none is kept, the refusal or the exit code tells.
    void sayAboutFile(const std::string &line);
    void keepStandardErrorToOneLine() { quietErrors_ = true; }

    const std::string &getProgramFolder() const { return programFolder_; }
    const std::string &getProgramName() const { return programName_; }

protected:
    bool upgradeAllowed_ = false;
    bool rewriteAllowed_ = false;
    bool downgradeAllowed_ = false;
    bool listOnly_ = false;
    bool sharedDevices_ = false;
    bool silent_ = false;
    bool quietErrors_ = false;
    bool rebootRequired_ = false;
    int duration_ = 30;
    std::string name_ = "Quarn PellisComponent for Firmware update.";
    std::string deviceType_;
    std::string romFile_;
    std::string romVersion_;
    std::string discoveryFile_;
    std::vector<std::string> targets_;
    std::vector<std::pair<std::string, std::string>> softwareKeys_;
    std::string altName_;
    int status_ = 0;
    std::string programFolder_;
    std::string programName_;
    std::FILE *sessionLog_ = stderr;
    std::string sessionLogPath_;
    std::string engineLogName_ = "QevFlash.log";
    int engineLog_ = -1;
    PausedControllerRecord pausedControllers_;

private:
    // What the session has said on standard error about its logs, each once. Shared with the
    // logger's failure report, which outlives the session.
    struct LogNotices {
        std::atomic<bool> engineLogUnwritable{false};
        std::atomic<bool> engineLogWriteFailed{false};
        std::atomic<bool> sessionLogWriteFailed{false};
    };

    void splitProgramPath(const std::string &path);
    void openSessionLog(const std::string &folder, files::MakeFolders make);
    void openEngineLog(const std::string &folder, files::MakeFolders make);
    void showEngineLogOnTheConsole();
    // Appends to the session log and flushes it; a write that fails is said once.
    void writeSessionLog(const std::string &text);
    void writeTargetLine();

    std::shared_ptr<LogNotices> notices_ = std::make_shared<LogNotices>();
};
