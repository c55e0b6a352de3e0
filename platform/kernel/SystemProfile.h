#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kernel {

// Stands in for what the system tells about itself: its version, edition, processor and language.
// The default is a 64-bit NT system of major version 6 in English; tests set another through
// platform/kernel/SystemControl.h.
struct SystemProfile {
    bool ntFamily = true;
    std::uint32_t majorVersion = 6;
    std::uint32_t minorVersion = 1;
    std::u16string servicePack = u"Service Pack 1";
    // The product type that the system's product-information call answers.
    std::uint32_t productType = 7;
    bool serverR2 = false;
    std::uint32_t suiteMask = 0;
    // 0 x86, 6 IA-64, 9 x64.
    std::uint16_t nativeArchitecture = 9;
    // The English name of the system default locale's language.
    std::string languageName = "English";
    // strftime patterns of the default locale's short date and of its time without seconds.
    std::string shortDateFormat = "%m/%d/%Y";
    std::string timeFormat = "%H:%M";
};

SystemProfile systemProfile();

// The system folder's modules as a loader finds them: whether "kernel32.dll" loads, and whether
// it exports a function such as "GetNativeSystemInfo". Names compare without regard to case.
bool systemModuleLoads(std::u16string_view module);
bool systemModuleExports(std::u16string_view module, std::string_view function);

} // namespace kernel
