#pragma once

#include <cstddef>

namespace install {

// The framework's user texts: nine rows (the failures of an install and of its checks) in six
// language columns, en, fr, it, de, es, ja.
constexpr std::size_t messageRows = 9;
constexpr std::size_t messageLanguages = 6;

enum MessageRow {
    UnknownInfType = 0,
    OsNotSupported = 1,
    NotEnoughDiskSpace = 2,
    MarkedForRemoval = 3,
    NoSupportedDevices = 4,
    InstallError = 5,
    NoDevicesFound = 6,
    DeviceInstallFailed = 7,
    ShellExecuteFailed = 8,
};

// The column of a language code ("fr" 1, "it" 2, "de" 3, "es" 4, "ja" 5, without regard to case);
// any other code, and null, is 0 (English).
std::size_t languageIndex(const char16_t *code);
// The entry of the code's column, as the install-status texts take it.
const char16_t *messageText(MessageRow row, const char16_t *code);
// Japanese for "ja" when the entry has text, else English: the install paths' messages.
const char16_t *localizedMessage(MessageRow row, const char16_t *code);

} // namespace install
