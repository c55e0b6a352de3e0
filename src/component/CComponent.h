#pragma once

#include "install/CBaseComponent.h"
#include "install/InstallStatus.h"

#include <string>

class TessikFlash;

// The one object behind the library's exports: the install framework's component, whose install,
// version and status answers are the flash engine's. It hands the engine the host process's
// command line as its options and turns the engine's session status into the host's answers.
// It lives from the library's attach to its detach, within a session of the engine that the entry
// point starts before it and ends after it (src/Tessik/EngineSession.h). Discovery runs once per
// session; WrapUp lets the next query discover again.
class CComponent : public CBaseComponent {
public:
    // How the engine took the options.
    enum Result : std::int32_t { OptionsAccepted = 0, HelpShown = 1, OptionsRejected = 2 };

    CComponent();
    ~CComponent() override;

    // 1 when the engine accepted the options.
    int Init() override;
    // 1 when the session status after the run is 0 or 4; the arguments are not used.
    int Install(std::int32_t value, InstallCallback callback, char16_t *message, std::int32_t length,
                const char16_t *language) override;
    // The lowest version that the flash targets run, by the engine's version order; 0 without a
    // target.
    int GetInstalledVersion(char16_t *buffer, std::int32_t length) override;
    // The ROM version of the options.
    int GetVersion(char16_t *buffer, std::int32_t length) override;
    // Fills the 2052-byte install-status record; 0 with nothing written when it is smaller.
    int GetInstallStatus(void *record, std::int32_t size, const char16_t *language) override;

    void WrapUp();
    void SetResult(std::int32_t value) { m_result = value; }
    std::int32_t GetResult() const { return m_result; }
    // The text children of the node's child of that tag in the language, else in English, in
    // UTF-8; empty when there is neither.
    std::string GetXlateText(CZovXMLNode *node, const char16_t *tag, const char16_t *language) const;

private:
    // Hands the package descriptor's alternate name, reboot flag and software keys to the engine.
    void loadComponentXmlInfo(const char16_t *language);
    int fillInstallStatus(install::InstallStatusRecord &record);

    TessikFlash *m_Flasher = nullptr;
    std::int32_t m_result = OptionsAccepted;
};
