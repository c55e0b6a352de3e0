#pragma once

#include "src/component/ComponentExports.h"

#include <cstdint>
#include <optional>
#include <string>

// The component as a host installer uses it: loaded by its path (its load hook hands it the
// process's command line), then asked through its exports. Texts come back in UTF-8. It stays
// loaded until the process ends, when its unload hook runs.
class ComponentLibrary {
public:
    struct InstallStatus {
        int answer = 0;
        std::int32_t status = 0;
        std::string text;
    };
    struct InstallResult {
        int answer = 0;
        std::string message;
    };

    // The loader's error text when the library or one of its exports cannot be found.
    std::optional<std::string> load(const std::string &path);

    // Empty when the component does not answer.
    std::string text(std::int32_t property) const;
    InstallStatus installStatus() const;
    InstallResult install() const;
    int wrapUp() const { return wrapUp_(); }

private:
    GetPropertyFunction getProperty_ = nullptr;
    InstallFunction install_ = nullptr;
    WrapUpFunction wrapUp_ = nullptr;
};
