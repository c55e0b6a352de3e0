#pragma once

#include "install/CStr.h"
#include "install/SupportedSystem.h"
#include "xml/CZovXMLReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The generic base of a packaged component that a host installer loads. It reads the package
// descriptor ("zv*.xml") and "install.xml" from the current folder, answers the host's property
// queries by id and language, and knows which of the package's hardware is present. It answers by
// value and never raises.
//
// Its prerequisite checks (system, disk space, hardware, dependencies) and installed state make the
// install status; its install paths install an INF package or a plug-and-play driver and run the
// post-install command. Every check answers 1 or 0 and turns a failed system call into 0. A
// host-facing component replaces the install, version and status slots.
class CBaseComponent {
public:
    // Receives one message in English.
    using InstallCallback = void (*)(const char16_t *message);

    // Property ids of GetProperty.
    enum PropertyId {
        PropertyName = 1,
        PropertyDescription = 2,
        PropertyInstalledVersion = 3,
        PropertyVersion = 4,
        PropertyInstallStatus = 5,
        PropertySilentCapable = 6,
        PropertySilentCapableToo = 7,
        PropertyEight = 8,
    };

    static constexpr std::size_t pathLength = 260;
    static constexpr std::size_t packageNameLength = 128;

    CBaseComponent();
    virtual ~CBaseComponent();
    CBaseComponent(const CBaseComponent &) = delete;
    CBaseComponent &operator=(const CBaseComponent &) = delete;

    // The virtual slots, in the host-facing component's order.
    // 1 when the descriptor files that exist were read without error.
    virtual int Init();
    // The descriptor file that the last Init could not read, in UTF-8; empty when there is none.
    const std::string &UnreadableFile() const { return m_unreadableFile; }
    virtual void DeleteXmlReader();
    // Codes: 0 read, 1 already read, 3 cannot open, 4 no name or unreadable, 5 not well-formed.
    virtual int ParsePackageFile(const char16_t *fileName);
    virtual int ParseInstallFile(const char16_t *fileName);
    // 1 and the first "zv*.xml" (in name order, any case) whose document element is zov_package.
    virtual int FindPackageFile(char16_t *buffer, std::size_t length);
    virtual int Install(std::int32_t ignored, InstallCallback callback, char16_t *message, std::int32_t length,
                        const char16_t *language);
    virtual int InstallInf(std::int32_t ignored, InstallCallback callback, char16_t *message, std::int32_t length,
                           const char16_t *language);
    virtual int InstallPnPDriver(std::int32_t ignored, InstallCallback callback, char16_t *message, std::int32_t length,
                                 const char16_t *language);
    // 1 answered, 0 not; text sizes are in characters, the install status's in bytes. A null
    // buffer is never answered.
    virtual int GetProperty(std::int32_t id, void *buffer, std::int32_t size, const char16_t *language);
    virtual int GetName(char16_t *buffer, std::int32_t length, const char16_t *language);
    virtual int GetDescription(char16_t *buffer, std::int32_t length, const char16_t *language);
    virtual int GetInstalledVersion(char16_t *buffer, std::int32_t length);
    virtual int GetVersion(char16_t *buffer, std::int32_t length);
    virtual int GetInstallStatus(void *record, std::int32_t size, const char16_t *language);
    virtual int IsSilentCapable();
    virtual int IsSilentCapableToo();
    virtual int GetProperty8Value();
    virtual int CheckOperatingSystem();
    virtual int CheckDiskSpace(const char16_t *folder);
    virtual int CheckHardware();
    virtual int IsInstalled();
    virtual int GetServiceState();
    virtual int CompareVersions();
    virtual int CheckDependencies(char16_t *text, std::int32_t length, const char16_t *language);
    virtual void SetSilentCapable(int value);
    virtual void SetRequiredDiskSpace(std::uint32_t kilobytes);
    virtual void SetRebootNeeded(int value);
    virtual void SetExpectedPath(const char16_t *path);
    virtual void SetInf(const char16_t *path, std::int32_t installType);
    virtual void AddHardwareId(const char16_t *id);
    virtual void AppendItem(const install::SupportedSystem &entry);
    virtual const char16_t *GetInfPath();
    // 1 on a 64-bit-capable processor of an NT-family system.
    virtual int GetProcessorArchitecture();

    // Fills the present list from the present devices: every identifier without "&REV" or "&CC",
    // or each device's first only. Always 1.
    int EnumerateHardwareIds(bool firstOnly);
    // 1 when a present identifier contains the text, both lower-cased; an empty text is never
    // present.
    int IsHardwarePresent(const char16_t *id);
    // Refills the present list with first identifiers and counts those that contain the text.
    int CountPresentHardwareIds(const char16_t *id);
    // 1 without listed hardware; else 1 when the service's "Enum" count covers the listed
    // identifiers that are present, and no lone legacy device makes it up.
    int CheckServiceEnumCount(const char16_t *serviceName);
    // The running system's edition mask for its product type.
    static std::uint16_t systemEditionMask(std::uint32_t productType);

protected:
    std::int32_t m_dependencyCheckDone = 0;
    std::int32_t m_dependencyResult = 1;
    CStr m_infPath;
    CStr m_infSection;
    CStr m_serviceName;
    std::int32_t m_installType = -1;
    char16_t m_packageFileName[packageNameLength] = {};
    char16_t m_postInstallCommand[pathLength] = {};
    char16_t m_postInstallFolder[pathLength] = {};
    std::int32_t m_silentCapable = 1;
    std::int32_t m_rebootRequired = 0;
    std::int32_t m_is64BitProcessor = 0;
    std::uint32_t m_requiredDiskSpaceKb = 0;
    CStr m_expectedPath;
    std::unique_ptr<CZovXMLReader> m_packageReader;
    std::vector<install::SupportedSystem> m_supportedSystems;
    std::vector<CStr> m_hardwareIds;
    std::vector<CStr> m_presentHardwareIds;
    std::vector<CStr> m_scsiIds;
    std::string m_unreadableFile;

private:
    // The package element's child of that name and its language element, falling back to "en".
    CZovXMLNode *languageElement(const char16_t *group, const char16_t *element, const char16_t *language) const;
    void readSoftwareKeys(CZovXMLNode *package);
    void readInstallFlags(CZovXMLNode *package);
    void readPrerequisites(CZovXMLNode *package);
    void readSupportedDevice(CZovXMLNode *device);
    // The system's processor architecture as the native system information gives it.
    static std::uint16_t processorArchitecture();
    // The message row in the language into the buffer, and in English to the callback.
    static void report(int row, InstallCallback callback, char16_t *message, std::int32_t length,
                       const char16_t *language);
};
