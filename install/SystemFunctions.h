#pragma once

#include <cstddef>
#include <cstdint>

// The install framework's shared system functions. Paths are in the system's form and go
// through the path layer.

// The library's module handle, stored once at process attach.
void setModuleHandle(void *handle);
void *moduleHandle();
// 1 and the folder of the file that holds the framework's code, without a trailing separator,
// cut to fit the buffer with its terminator; 0 without a buffer.
int moduleDirectory(char16_t *buffer, std::size_t length);
// 1 when the path names an existing file that is not a folder.
int fileExists(const char16_t *path);
// The bytes available to the caller on the folder's drive, or on the system drive without a
// folder; 0 when the drive cannot be measured.
std::uint64_t freeDiskSpace(const char16_t *folder);
// The system language's code ("en", "fr", "es", "de", "it", "ja") and its terminator.
void systemLanguage(char16_t buffer[3]);
// The language number of a code, without regard to case; 0x0809 for any other.
std::uint16_t languageId(const char16_t *code);
// 1 when the process was started. The folder is the child's working folder when not empty. With a
// wait above 0 that the process ends within, exitCode takes its code; otherwise -1.
int runProcessAndWait(const char16_t *commandLine, const char16_t *folder, std::int32_t *exitCode,
                      std::uint32_t waitMilliseconds);
int hasTerminalServicesSuite();
int productSuiteContains(const char16_t *suiteName);
