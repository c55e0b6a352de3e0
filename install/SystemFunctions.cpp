/*
 * Wraps the platform layer's paths, processes, registry and system profile in plain functions that
 * take UTF-16 text and answer with numbers or filled buffers. Incoming text passes through utf8(),
 * which yields nothing for ill-formed input, so such a path or command line ends in 0 instead of
 * reaching a different name. The language functions share one table, with English as the answer
 * when no row matches. The module handle is the state kept between calls; the rest is asked from
 * the system again on each call.
 */
#include "install/SystemFunctions.h"

#include "foundation/Clock.h"
#include "foundation/Utf.h"
#include "foundation/WideText.h"
#include "platform/files/EnvironmentStrings.h"
#include "platform/files/FileQueries.h"
#include "platform/files/WindowsPath.h"
#include "platform/kernel/ChildProcess.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/ModuleFileName.h"
#include "platform/kernel/SystemProfile.h"
#include "platform/registry/RegistryStore.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <dlfcn.h>

namespace {

// Null until setModuleHandle runs. No lock guards it, so the store has to come before other
// threads read it.
void *storedModuleHandle = nullptr;

// None when the text is not well-formed: it names no file and no program.
std::optional<std::string> utf8(const char16_t *text)
{
    return util::exactU16toU8(text);
}

// Unlike utf8(), this direction does not fail: ill-formed bytes become U+FFFD.
std::u16string utf16(const std::string &text)
{
    return util::u8tou16(text, u'\uFFFD');
}

// English has no row: it is the default in both lookups, "en" in systemLanguage and 0x0809 in
// languageId.
struct Language {
    // Exactly two letters, because systemLanguage copies three units, the terminator included.
    const char16_t *code;
    // Must be lower case: sameAsciiText lowers only the system's name, not this one.
    const char *englishName;
    std::uint16_t id;
};

constexpr Language languages[] = {
    {u"fr", "french", 0x080C},  {u"es", "spanish", 0x080A},  {u"de", "german", 0x0807},
    {u"it", "italian", 0x0810}, {u"ja", "japanese", 0x0811},
};

bool sameAsciiText(const std::string &a, const char *b)
{
    // The four-iterator form also compares lengths, so "germany" does not match "german". The cast
    // keeps negative char values out of tolower, where they would be undefined.
    return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == y; });
}

// Waits for the child through the installed clock, polling in short real slices.
std::int32_t waitForExit(kernel::ChildProcess &child, std::uint32_t waitMilliseconds)
{
    using namespace std::chrono;
    const milliseconds blocking = Common::Clock::current().blockingTime(milliseconds(waitMilliseconds));
    // The deadline is kept on the steady clock, so a change of the wall time does not move it.
    const auto deadline = steady_clock::now() + blocking;
    while (true) {
        // Asked before the deadline is tested, so a child is checked at least once and one that
        // ended during the last sleep still gives its code.
        if (const std::optional<int> code = child.exitCode())
            return *code;
        if (steady_clock::now() >= deadline)
            return -1;
        // Sleeps 5 ms at most and not past the deadline: with 2 ms left it sleeps 2 ms.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(5), deadline - steady_clock::now()));
    }
}

} // namespace

void setModuleHandle(void *handle)
{
    storedModuleHandle = handle;
}

void *moduleHandle()
{
    return storedModuleHandle;
}

int moduleDirectory(char16_t *buffer, std::size_t length)
{
    if (buffer == nullptr || length == 0)
        return 0;
    Dl_info info{};
    std::u16string folder;
    // Looking up this function's own address finds the file that contains it, whether that is a
    // shared library or the main program.
    if (dladdr(reinterpret_cast<void *>(&moduleDirectory), &info) != 0 && info.dli_fname != nullptr) {
        // The main program is named as it was started, which may be relative to a folder the
        // process has since left: the system's own record of it names it whole.
        const std::string file = info.dli_fname[0] == '/' ? std::string(info.dli_fname) : kernel::moduleFileName();
        // Cuts before the last slash: "/opt/app/lib.so" gives "/opt/app". A name without a slash
        // gives an empty folder.
        folder = utf16(file.substr(0, file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/')));
    }
    // One unit is held back for the terminator, so a length of 1 yields an empty text.
    const std::size_t copied = std::min(folder.size(), length - 1);
    std::copy_n(folder.data(), copied, buffer);
    buffer[copied] = u'\0';
    return 1;
}

int fileExists(const char16_t *path)
{
    const std::optional<std::string> name = path != nullptr ? utf8(path) : std::nullopt;
    return name && files::isExistingFile(*name) ? 1 : 0;
}

std::uint64_t freeDiskSpace(const char16_t *folder)
{
    // The first three characters are the drive's root: "C:\" from "C:\Windows\System32".
    if (folder == nullptr)
        return files::freeBytes(files::systemDirectory().substr(0, 3)).value_or(0);
    // The added separator makes a bare drive such as "D:" name its root folder, "D:\".
    const std::optional<std::string> named = utf8(folder);
    return named ? files::freeBytes(*named + "\\").value_or(0) : 0;
}

void systemLanguage(char16_t buffer[3])
{
    const std::string name = kernel::systemProfile().languageName;
    const char16_t *code = u"en";
    for (const Language &language : languages)
        if (sameAsciiText(name, language.englishName))
            code = language.code;
    std::copy_n(code, 3, buffer);
}

std::uint16_t languageId(const char16_t *code)
{
    for (const Language &language : languages)
        if (code != nullptr && util::equalNoCase(code, language.code))
            return language.id;
    return 0x0809;
}

int runProcessAndWait(const char16_t *commandLine, const char16_t *folder, std::int32_t *exitCode,
                      std::uint32_t waitMilliseconds)
{
    // On each return of 0 exitCode is left untouched, so callers must test the result before
    // reading it.
    if (commandLine == nullptr || folder == nullptr || exitCode == nullptr)
        return 0;
    const std::optional<std::string> line = utf8(commandLine);
    const std::optional<std::string> folderName = utf8(folder);
    if (!line || !folderName)
        return 0;
    std::vector<std::string> arguments = kernel::splitCommandLine(*line);
    // Only a program given with a path is translated to the native form; a bare name goes to
    // start() as written.
    if (arguments[0].find_first_of("\\/:") != std::string::npos)
        arguments[0] = files::nativePath(arguments[0]);
    const std::string workingFolder = folder[0] == u'\0' ? std::string() : files::nativePath(*folderName);
    std::optional<kernel::ChildProcess> child = kernel::ChildProcess::start(arguments, workingFolder);
    if (!child)
        return 0;
    *exitCode = waitMilliseconds > 0 ? waitForExit(*child, waitMilliseconds) : -1;
    return 1;
}

int hasTerminalServicesSuite()
{
    constexpr std::uint32_t terminalServices = 0x10;
    const kernel::SystemProfile profile = kernel::systemProfile();
    if (!profile.ntFamily || profile.majorVersion < 5)
        return 0;
    // The suite counts only on a system whose kernel32.dll exports both version-check functions,
    // although the mask itself is read from the profile.
    if (!kernel::systemModuleExports(u"kernel32.dll", "VerifyVersionInfoW") ||
        !kernel::systemModuleExports(u"kernel32.dll", "VerSetConditionMask"))
        return 0;
    return (profile.suiteMask & terminalServices) != 0 ? 1 : 0;
}

int productSuiteContains(const char16_t *suiteName)
{
    registry::Value value;
    // The order matters: a null name stops before the registry is read, and the type is looked at
    // only after a successful query.
    if (suiteName == nullptr ||
        registry::queryValue(registry::Root::LocalMachine, u"System\\CurrentControlSet\\Control\\ProductOptions",
                             u"ProductSuite", value) != registry::Success ||
        value.type != registry::MultiSz)
        return 0;
    // Whole entries are compared and case counts, so "terminal server" does not match an entry
    // "Terminal Server".
    for (const std::u16string &suite : registry::multiStrings(value.data.data(), value.data.size()))
        if (suite == suiteName)
            return 1;
    return 0;
}
