#pragma once

#include "install/CStr.h"

#include <cstdint>

// The version resource, size and last-write time of one file, as numbers and texts. A record "has
// a version" when any of its version or time words is not 0; the version texts are empty without
// one.
class CFileVersionInfo {
public:
    CFileVersionInfo() = default;
    // A path without a drive ("bin\x.dll") is taken relative to the library's own folder; then the
    // file is read.
    explicit CFileVersionInfo(const char16_t *path);
    // A record from values; no file is read.
    CFileVersionInfo(std::uint32_t productVersionMS, std::uint32_t productVersionLS, std::uint32_t fileVersionMS,
                     std::uint32_t fileVersionLS, std::uint32_t timeHigh, std::uint32_t timeLow,
                     const char16_t *companyName, std::uint32_t fileSize);
    virtual ~CFileVersionInfo() = default;

    // Fills the record from the file at the path: 0 when the path is empty or the file has no
    // version resource, else 1.
    int Read();
    void SetPath(const char16_t *path) { path_ = CStr(path); }

    CStr GetProductVersionText() const { return HasVersion() ? productVersionText_ : CStr(); }
    CStr GetFileVersionText() const { return HasVersion() ? fileVersionText_ : CStr(); }
    const CStr &GetCompanyName() const { return companyName_; }
    const CStr &GetInternalName() const { return internalName_; }
    const CStr &GetDateText() const { return dateText_; }
    const CStr &GetTimeText() const { return timeText_; }
    std::uint32_t GetFileSize() const { return fileSize_; }
    std::uint32_t GetFileVersionMS() const { return fileVersionMS_; }
    std::uint32_t GetFileVersionLS() const { return fileVersionLS_; }

    bool HasVersion() const;
    bool IsSameVersion(const CFileVersionInfo &other) const;
    bool IsNewerThan(const CFileVersionInfo &other) const;
    bool IsOlderThan(const CFileVersionInfo &other) const { return other.IsNewerThan(*this); }

private:
    void readFileFacts();
    void formTexts();

    CStr path_;
    CStr productVersionText_;
    CStr fileVersionText_;
    CStr companyName_;
    CStr internalName_;
    CStr dateText_;
    CStr timeText_;
    std::uint32_t fileVersionMS_ = 0;
    std::uint32_t fileVersionLS_ = 0;
    std::uint32_t productVersionMS_ = 0;
    std::uint32_t productVersionLS_ = 0;
    // Local file time: 100-nanosecond intervals since 1601.
    std::uint32_t timeHigh_ = 0;
    std::uint32_t timeLow_ = 0;
    std::uint32_t fileSize_ = 0;
};
