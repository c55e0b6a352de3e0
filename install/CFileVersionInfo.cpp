/*
 * Gathers a file's version numbers, names, size and last-write time, and forms display texts from
 * the numbers. Reading a file and building a record from values both end in formTexts(), which has
 * to run after the numbers are set. The write time is shifted to local time before it is stored,
 * so the formatting must not shift it again. Comparisons look at the file version words alone, not
 * at the product version or the time.
 */
#include "install/CFileVersionInfo.h"

#include "foundation/Utf.h"
#include "install/SystemFunctions.h"
#include "platform/files/WindowsPath.h"
#include "platform/kernel/SystemProfile.h"
#include "platform/version/VersionResource.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr std::int64_t secondsFrom1601To1970 = 11644473600;
constexpr std::int64_t intervalsPerSecond = 10000000;
constexpr std::size_t longestDateText = 254;

// Each word carries two 16-bit parts, the high one first: 0x00050001 and 0x0A280000 give
// "5.1.2600.0".
CStr versionText(std::uint32_t mostSignificant, std::uint32_t leastSignificant)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", int(mostSignificant >> 16), int(mostSignificant & 0xFFFF),
                  int(leastSignificant >> 16), int(leastSignificant & 0xFFFF));
    return CStr(util::u8tou16(text, u'?'));
}

// gmtime_r splits the value without a zone offset, because the value is local already.
// 116444736000000000 / 10000000 - 11644473600 is 0, which reads as 1 January 1970, 00:00.
CStr localTimeText(std::uint64_t localFileTime, const std::string &pattern)
{
    const std::time_t seconds = static_cast<std::time_t>(localFileTime / intervalsPerSecond - secondsFrom1601To1970);
    std::tm parts{};
    if (gmtime_r(&seconds, &parts) == nullptr)
        return CStr();
    char text[longestDateText + 1];
    // strftime returns 0 when the text does not fit and leaves the buffer undefined; taking the
    // length from it makes the result empty then.
    const std::size_t length = std::strftime(text, sizeof text, pattern.c_str(), &parts);
    return CStr(util::u8tou16(std::string(text, length), u'?'));
}

bool hasDrive(const char16_t *path)
{
    // The second character is read after the first is known not to be the terminator, so an empty
    // path is not overrun.
    return path[0] != u'\0' && path[1] == u':';
}

} // namespace

CFileVersionInfo::CFileVersionInfo(const char16_t *path)
{
    if (path == nullptr)
        return;
    if (hasDrive(path)) {
        path_ = CStr(path);
    } else {
        char16_t folder[260];
        moduleDirectory(folder, 260);
        path_ = CStr(std::u16string(folder) + u"\\" + path);
    }
    Read();
}

CFileVersionInfo::CFileVersionInfo(std::uint32_t productVersionMS, std::uint32_t productVersionLS,
                                   std::uint32_t fileVersionMS, std::uint32_t fileVersionLS, std::uint32_t timeHigh,
                                   std::uint32_t timeLow, const char16_t *companyName, std::uint32_t fileSize)
    : companyName_(companyName),
      fileVersionMS_(fileVersionMS),
      fileVersionLS_(fileVersionLS),
      productVersionMS_(productVersionMS),
      productVersionLS_(productVersionLS),
      timeHigh_(timeHigh),
      timeLow_(timeLow),
      fileSize_(fileSize)
{
    formTexts();
}

int CFileVersionInfo::Read()
{
    if (path_.empty())
        return 0;
    readFileFacts();
    // Time and size are stored by now, but the texts are not formed on this way out.
    if (version::infoSize(path_) == 0)
        return 0;
    std::vector<std::uint8_t> block;
    version::FixedVersion fixed;
    // A block that cannot be read leaves the version words as they were; the texts are still
    // formed and the result is 1.
    if (version::readInfo(path_, block) && version::queryFixed(block, fixed)) {
        fileVersionMS_ = fixed.fileMS;
        fileVersionLS_ = fixed.fileLS;
        productVersionMS_ = fixed.productMS;
        productVersionLS_ = fixed.productLS;
        std::u16string text;
        if (version::queryString(block, u"\\StringFileInfo\\040904B0\\CompanyName", text))
            companyName_ = CStr(text);
        if (version::queryString(block, u"\\StringFileInfo\\040904B0\\InternalName", text))
            internalName_ = CStr(text);
    }
    formTexts();
    return 1;
}

void CFileVersionInfo::readFileFacts()
{
    struct stat status {};
    const std::optional<std::string> name = util::exactU16toU8(path_);
    if (!name || stat(files::nativePath(*name).c_str(), &status) != 0)
        return;
    std::tm local{};
    // Called for tm_gmtoff, the offset in force at the file's own time: a file written in summer
    // keeps the summer offset when read in winter.
    localtime_r(&status.st_mtim.tv_sec, &local);
    const std::int64_t localSeconds = status.st_mtim.tv_sec + local.tm_gmtoff;
    const auto fileTime = static_cast<std::uint64_t>((localSeconds + secondsFrom1601To1970) * intervalsPerSecond +
                                                     status.st_mtim.tv_nsec / 100);
    timeHigh_ = static_cast<std::uint32_t>(fileTime >> 32);
    timeLow_ = static_cast<std::uint32_t>(fileTime);
    fileSize_ = static_cast<std::uint32_t>(status.st_size);
}

void CFileVersionInfo::formTexts()
{
    productVersionText_ = versionText(productVersionMS_, productVersionLS_);
    fileVersionText_ = versionText(fileVersionMS_, fileVersionLS_);
    const std::uint64_t localTime = (std::uint64_t(timeHigh_) << 32) | timeLow_;
    // Without a time the date and time texts stay as they are, instead of showing a day in 1601.
    if (localTime == 0)
        return;
    const kernel::SystemProfile profile = kernel::systemProfile();
    dateText_ = localTimeText(localTime, profile.shortDateFormat);
    timeText_ = localTimeText(localTime, profile.timeFormat);
}

bool CFileVersionInfo::HasVersion() const
{
    return fileVersionMS_ != 0 || fileVersionLS_ != 0 || productVersionMS_ != 0 || productVersionLS_ != 0 ||
           timeHigh_ != 0 || timeLow_ != 0;
}

bool CFileVersionInfo::IsSameVersion(const CFileVersionInfo &other) const
{
    return fileVersionMS_ == other.fileVersionMS_ && fileVersionLS_ == other.fileVersionLS_;
}

bool CFileVersionInfo::IsNewerThan(const CFileVersionInfo &other) const
{
    if (fileVersionMS_ != other.fileVersionMS_)
        return fileVersionMS_ > other.fileVersionMS_;
    return fileVersionLS_ > other.fileVersionLS_;
}
