#include "src/Tessik/PellisComponent.h"

#include "src/Tessik/EngineFiles.h"
#include "src/Tessik/EngineText.h"

#include "foundation/Format.h"
#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "platform/files/WindowsPath.h"
#include "platform/process/EngineLogLines.h"
#include "platform/process/StandardOutput.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char sessionLogName[] = "zovsetup.log";
constexpr off_t engineLogLimit = 1048576;
constexpr int separatorLength = 77;

// A log is appended to; folders are made on the way only where the system drive's folder exists, as
// the system makes one folder at a time.
EngineFile openLogFile(const std::string &windowsPath, files::MakeFolders make, mode_t mode)
{
    return openEngineFile(files::nativePath(windowsPath), make, O_WRONLY | O_APPEND | O_CREAT, mode);
}

// Sets a log that has grown past its limit aside as ".old" and starts a new one; a rename that the
// folder refuses (an ".old" that is not a regular file, or another user's in a shared folder) leaves
// the log to be appended to.
void rotateEngineLog(EngineFile &log)
{
    struct stat status {};
    if (::fstat(log.descriptor, &status) != 0 || status.st_size <= engineLogLimit)
        return;
    const files::GuardedPath rotated = log.place->sibling(log.place->name + ".old");
    if (rotated.folder < 0 || !files::renameGuarded(*log.place, rotated))
        return;
    ::close(log.descriptor);
    openChecked(log, O_WRONLY | O_APPEND | O_CREAT, S_IRUSR | S_IWUSR);
}

std::string absolutePath(const std::string &path)
{
    std::error_code failure;
    return std::filesystem::absolute(path, failure).string();
}

// The host follows the log where it belongs; one that cannot be written there is said once per
// session, with the place that took it instead, and the update goes on.
std::string unwritableEngineLogLine(const std::string &path, const std::string &reason, const std::string &fallback)
{
    const std::string instead = fallback.empty() ? std::string("this run keeps no engine log")
                                                 : "it is written to " + absolutePath(fallback) + " instead";
    return "The engine log " + path + " cannot be written: " + reason + "; " + instead;
}

// A log that was opened but whose writes then fail (a full disk, a file-size limit) is said once per
// session, with the system's reason; the update goes on and its outcome does not change.
std::string failedLogWriteLine(const char *log, const std::string &path, int error)
{
    return std::string("The ") + log + " " + path + " cannot be written: " + std::strerror(error) +
           "; the run goes on without it";
}

} // namespace

PellisComponent::PellisComponent() = default;

PellisComponent::~PellisComponent()
{
    // An engine whose session never opened its log (the one made at load, before the first attach)
    // closes nothing: its lines would reach standard error at the host's start or end.
    if (sessionLog_ != stderr) {
        logTimestamped("Session completed");
        logSeparator('=');
    }
    util::Logging::instance()->setFileDescriptor(STDOUT_FILENO);
    if (sessionLog_ != nullptr && sessionLog_ != stderr)
        std::fclose(sessionLog_);
    sessionLog_ = nullptr;
    if (engineLog_ >= 0)
        ::close(engineLog_);
    forget(this);
}

void PellisComponent::run(const std::string &version, int argc, const char *const *argv)
{
    splitProgramPath(argc > 0 && argv[0] != nullptr ? argv[0] : "");
    openLogs();
    logSeparator('=');
    logTimestamped("Session started");
    print("%s\n", name_.c_str());
    print("Flash Engine Version %s\n", version.c_str());
    print("Copyright Quarn. All rights reserved.\n\n");
    logCommandLine(argc, argv);
    writeTargetLine();
}

void PellisComponent::splitProgramPath(const std::string &path)
{
    const std::size_t cut = path.find_last_of(":\\");
    programFolder_ = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    programName_ = cut == std::string::npos ? path : path.substr(cut + 1);
    if (const std::size_t dot = programName_.rfind('.'); dot != std::string::npos)
        programName_.erase(dot);
}

void PellisComponent::writeTargetLine()
{
    if (targets_.size() == 1) {
        print("Target: \"%s\"\n", Common::printable(targets_.front()).c_str());
        return;
    }
    std::string line = "Targets:";
    for (const std::string &target : targets_)
        line += " \"" + Common::printable(target) + "\"";
    print("%s\n", line.c_str());
}

void PellisComponent::openLogs()
{
    const EngineFolder folder = engineLogFolder();
    openSessionLog(folder.windowsPath, folder.make);
    openEngineLog(folder.windowsPath, folder.make);
    // The record is machine state: kept only in the log folder, which every run reads whatever
    // folder it starts from and wherever its logs land. Earlier engines also kept it in the program
    // folder or the current folder: what they left there is still read.
    pausedControllers_.keepIn({folder.windowsPath, folder.make}, {programFolder_, std::string()});
}

void PellisComponent::openSessionLog(const std::string &folder, files::MakeFolders make)
{
    for (const std::string &place : {folder, programFolder_, std::string()}) {
        EngineFile log = openLogFile(place + sessionLogName, place == folder ? make : files::MakeFolders::No, 0666);
        if (log.descriptor < 0)
            continue;
        if (std::FILE *file = ::fdopen(log.descriptor, "a")) {
            sessionLog_ = file;
            sessionLogPath_ = absolutePath(files::nativePath(place + sessionLogName));
            return;
        }
        ::close(log.descriptor);
    }
    sessionLog_ = stderr;
    print("Cannot open component log file");
}

void PellisComponent::openEngineLog(const std::string &folder, files::MakeFolders make)
{
    std::string refused;
    std::string written;
    for (const std::string &place : {folder, programFolder_, std::string()}) {
        const std::string path = place + engineLogName_;
        EngineFile log = openLogFile(path, place == folder ? make : files::MakeFolders::No, S_IRUSR | S_IWUSR);
        if (log.descriptor < 0) {
            refused = refused.empty() ? log.reason : refused;
            continue;
        }
        rotateEngineLog(log);
        engineLog_ = log.descriptor;
        written = path;
        break;
    }
    showEngineLogOnTheConsole();
    if (written != folder + engineLogName_ && !notices_->engineLogUnwritable.exchange(true))
        sayAboutFile(unwritableEngineLogLine(files::nativePath(folder + engineLogName_), refused,
                                             written.empty() ? written : files::nativePath(written)));
    if (engineLog_ < 0)
        return;
    // Said on standard error whatever the options: the log cannot take its own failure.
    const std::string shown = absolutePath(files::nativePath(written));
    util::Logging::instance()->setWriteFailureReport([shown, notices = notices_](int error) {
        if (!notices->engineLogWriteFailed.exchange(true))
            std::fprintf(stderr, "%s\n", failedLogWriteLine("engine log", shown, error).c_str());
    });
}

void PellisComponent::sayAboutFile(const std::string &line)
{
    if (!quietErrors_)
        std::fprintf(stderr, "%s\n", line.c_str());
    else if (engineLog_ >= 0)
        util::log("%s", line.c_str());
}

// The host of this process shows the session's lines as the engine logs them, not as a file holds
// them later: another user who may write the log's file or its folder never reaches its console.
// Where no file takes the log, they are shown all the same, and not written a second time, raw, on
// standard error; an engine that no host follows keeps them there.
void PellisComponent::showEngineLogOnTheConsole()
{
    util::Logging &logging = *util::Logging::instance();
    if (engineLog_ >= 0)
        logging.setFileDescriptor(engineLog_);
    else if (kernel::engineLogFollowed())
        util::Logging::close();
    logging.setLineCopy(kernel::handEngineLogLine);
}

void PellisComponent::print(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = util::vformat(format, arguments);
    va_end(arguments);
    if (!silent_)
        kernel::writeStandardOutput(text);
    if (sessionLog_ != nullptr && sessionLog_ != stderr)
        writeSessionLog(text);
}

void PellisComponent::logToFile(const char *format, ...)
{
    if (sessionLog_ == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    writeSessionLog(util::vformat(format, arguments));
    util::Logging::instance()->vlog(format, copy);
    va_end(copy);
    va_end(arguments);
}

void PellisComponent::logSeparator(char c)
{
    if (sessionLog_ == nullptr)
        return;
    writeSessionLog(std::string(separatorLength, c) + "\n");
}

void PellisComponent::writeSessionLog(const std::string &text)
{
    // A session log that no file took is standard error, which "/s" keeps to the host's one line.
    if (sessionLog_ == stderr && quietErrors_)
        return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), sessionLog_) == text.size() && std::fflush(sessionLog_) == 0)
        return;
    if (sessionLog_ != stderr && !notices_->sessionLogWriteFailed.exchange(true))
        sayAboutFile(failedLogWriteLine("session log", sessionLogPath_, errno != 0 ? errno : EIO));
    std::clearerr(sessionLog_);
}

void PellisComponent::logTimestamped(const char *message)
{
    logToFile("%s: %s\n", message, localTimeText("%c").c_str());
}

void PellisComponent::logCommandLine(int argc, const char *const *argv)
{
    std::string line = "Command line:";
    for (int i = 0; i < argc; ++i)
        line += " " + Common::printable(argv[i] != nullptr ? argv[i] : "");
    logToFile("%s\n", line.c_str());
}
