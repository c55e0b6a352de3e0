#pragma once

#include "install/CStr.h"
#include "platform/devices/DeviceSetup.h"
#include "platform/inf/InfFile.h"
#include "platform/registry/RegistryHandle.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// One INF file and its installation: file copies, deletions and renames (made here, not by the
// system's file queue), registry and profile parts, services, a root-enumerated device for its
// first service, software settings below the service's device key and, on systems of major
// version 4, start-menu shortcuts. Answers are 1 and 0; an install is a logical and over its steps,
// so one failed step makes the answer 0 while the later steps still run. File operations that the
// system defers to the next restart are no failure: they set the reboot flag, which only grows. A
// deferral that the system does not take fails its list, and a temporary copy made for it goes.
class CInf {
public:
    static constexpr std::size_t pathLength = 260;

    explicit CInf(const char16_t *path);
    virtual ~CInf() = default;
    CInf(const CInf &) = delete;
    CInf &operator=(const CInf &) = delete;

    virtual int IsOpen() const { return inf_ != nullptr ? 1 : 0; }
    virtual int Install(int *reboot);
    // The flag is accepted and changes nothing.
    virtual int InstallSection(const char16_t *section, int *reboot, int flag);
    // A device that it registers and cannot finish (class driver, selection, install) is removed
    // again, here and in CreateLegacyDevice.
    virtual int InstallLegacyDevice(int *reboot);
    virtual int InstallSectionToRegistry(const char16_t *section, const registry::Handle *root);
    virtual int InstallServices(const char16_t *section);
    virtual int InstallSoftwareSettings(const char16_t *section);
    virtual int CopyFileList(const char16_t *section);
    virtual int CreateStartMenuItems();
    // Null when the text is empty.
    virtual const char16_t *GetSignature() const;
    virtual const char16_t *GetClass() const;
    virtual const char16_t *GetClassGuid() const;
    // Field 1 of the "AddService" line of the section, or of the first service section.
    virtual int GetServiceName(const char16_t *section, char16_t *buffer, std::size_t size) const;
    virtual int GetServiceStartType(const char16_t *section, std::uint32_t *value) const;
    virtual int CopyFilesOfSection(const char16_t *section);
    virtual int DeleteFilesOfSection(const char16_t *section);
    virtual int RenameFilesOfSection(const char16_t *section);
    virtual int DeleteFileList(const char16_t *section);
    virtual int RenameFileList(const char16_t *section);
    virtual int CreateLegacyDevice(devices::DeviceRecord &record, const char16_t *deviceName);
    virtual int ReadVersion();
    virtual void CollectCopySections();
    virtual void CollectServiceSections();
    virtual void CollectSoftwareSections();
    virtual int ReadDestinationDirs();
    virtual int CreateFolderOfFile(const char16_t *fullPath);
    virtual int CreateFolder(const char16_t *path);
    virtual int CopyToTempName(const char16_t *fullPath, CStr &name);
    virtual int GetDestinationDir(const char16_t *section, CStr &folder);
    virtual int GetStandardDir(std::uint32_t id, CStr &folder) const;

    int IsRebootNeeded() const { return rebootNeeded_ ? 1 : 0; }

private:
    CStr serviceName(const char16_t *section) const;
    std::vector<std::u16string> sectionsWith(const char16_t *key) const;
    // Every list named on the section's lines of the key, through the list operation, once all of
    // them passed listStaysInFolder.
    int listsOfSection(const char16_t *section, const char16_t *key, int (CInf::*list)(const char16_t *));
    std::vector<std::u16string> listsOf(const char16_t *section, const char16_t *key) const;
    bool listsStayInFolders(const char16_t *section, const char16_t *key);
    bool listStaysInFolder(const char16_t *list);
    // The folder of a DestinationDirs line; empty when the line is refused.
    CStr destinationOf(const inf::InfLine &line) const;
    // The pair that serves the list, refused or not; null without one.
    const std::pair<CStr, CStr> *destinationPair(const char16_t *list);
    // The legacy device of the first service, when the INF has a class and none exists yet.
    int installLegacyDeviceIfMissing(int *reboot);
    // The lines of a file-list section and its destination folder; null without either.
    const std::vector<inf::InfLine> *fileList(const char16_t *section, CStr &destination);
    // False, with nothing scheduled and the reboot flag as it was, when a name is not well-formed
    // text or the system does not take the operation.
    bool scheduleAtRestart(const CStr &source, const CStr &target, bool replace);

    std::unique_ptr<inf::InfFile> inf_;
    bool rebootNeeded_ = false;
    CStr signature_;
    CStr class_;
    CStr classGuid_;
    CStr fullPath_;
    CStr folder_;
    std::vector<std::u16string> copySections_;
    std::vector<std::u16string> serviceSections_;
    std::vector<std::u16string> softwareSections_;
    std::vector<std::pair<CStr, CStr>> destinationDirs_;
};
