#include "src/component/ComponentExports.h"

#include "src/component/CComponent.h"
#include "src/component/WideCopy.h"

#include "install/SystemFunctions.h"

#include <exception>

#include <dlfcn.h>

#define COMPONENT_EXPORT __attribute__((visibility("default")))

namespace {

CComponent *theComponent = nullptr;

// The host's message buffer takes a failure's text only when it holds more than 10 characters.
void reportFailure(char16_t *message, std::int32_t length, std::u16string_view text)
{
    if (length > 10)
        component::copyTerminated(message, length, text);
}

// The module handle that the system's loader would pass: where the library lies in memory.
void *thisModule()
{
    Dl_info info{};
    return dladdr(reinterpret_cast<void *>(&thisModule), &info) != 0 ? info.dli_fbase : nullptr;
}

// The loader has initialised the component's code library, and the engine it makes, before these
// run.
[[gnu::constructor]] void onLoad()
{
    DllMain(thisModule(), COMPONENT_PROCESS_ATTACH, nullptr);
}

[[gnu::destructor]] void onUnload()
{
    DllMain(thisModule(), COMPONENT_PROCESS_DETACH, nullptr);
}

} // namespace

extern "C" {

COMPONENT_EXPORT int DllMain(void *module, std::uint32_t reason, void *)
{
    try {
        if (reason == COMPONENT_PROCESS_ATTACH) {
            delete theComponent;
            theComponent = nullptr;
            theComponent = new CComponent;
            setModuleHandle(module);
            theComponent->Init();
        } else if (reason == COMPONENT_PROCESS_DETACH) {
            delete theComponent;
            theComponent = nullptr;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

COMPONENT_EXPORT int GetInterfaceVersion(std::int32_t *version)
{
    if (version == nullptr)
        return 0;
    *version = 100;
    return 1;
}

COMPONENT_EXPORT int GetProperty(std::int32_t id, void *buffer, std::int32_t size, const char16_t *language)
{
    // A buffer without room is never written, whatever the property.
    if (theComponent == nullptr || buffer == nullptr || size <= 0)
        return 0;
    try {
        return theComponent->GetProperty(id, buffer, size, language);
    } catch (...) {
        return 0;
    }
}

COMPONENT_EXPORT int Install(std::int32_t value, ComponentInstallCallback callback, char16_t *message,
                             std::int32_t length, const char16_t *language)
{
    if (theComponent == nullptr)
        return 0;
    try {
        return theComponent->Install(value, callback, message, length, language);
    } catch (const std::exception &failure) {
        reportFailure(message, length, component::wideText(failure.what()));
    } catch (...) {
        reportFailure(message, length, u"Unknwon exception");
    }
    return 0;
}

COMPONENT_EXPORT int WrapUp()
{
    if (theComponent == nullptr)
        return 0;
    try {
        theComponent->WrapUp();
        return 1;
    } catch (...) {
        return 0;
    }
}
}
