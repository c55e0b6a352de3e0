#include "src/component/ComponentExports.h"

#include "src/component/CComponent.h"
#include "src/component/ComponentSession.h"
#include "src/component/WideCopy.h"

#include <exception>

#include <dlfcn.h>

#define COMPONENT_EXPORT __attribute__((visibility("default")))

namespace {

using component::attachedComponent;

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

// Set once the process ends. At its end the C++ runtime destroys the statics of every library,
// those of the component's code library among them, before the loader runs the libraries' unload
// hooks; a host that unloads the library runs the hook first, and the statics go after it.
bool processEnding = false;
struct ProcessEnd {
    ~ProcessEnd() { processEnding = true; }
} processEnd;

// The loader has initialised the component's code library, and the engine it makes, before these
// run.
[[gnu::constructor]] void onLoad()
{
    DllMain(thisModule(), COMPONENT_PROCESS_ATTACH, nullptr);
}

// As the system does, the third argument is not null when the process ends.
[[gnu::destructor]] void onUnload()
{
    DllMain(thisModule(), COMPONENT_PROCESS_DETACH, processEnding ? &processEnd : nullptr);
}

} // namespace

extern "C" {

COMPONENT_EXPORT int DllMain(void *module, std::uint32_t reason, void *processEnds)
{
    try {
        if (reason == COMPONENT_PROCESS_ATTACH)
            component::attachComponent(module);
        else if (reason == COMPONENT_PROCESS_DETACH)
            component::detachComponent(processEnds != nullptr);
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
    CComponent *const current = attachedComponent();
    if (current == nullptr || buffer == nullptr || size <= 0)
        return 0;
    try {
        return current->GetProperty(id, buffer, size, language);
    } catch (...) {
        return 0;
    }
}

COMPONENT_EXPORT int Install(std::int32_t value, ComponentInstallCallback callback, char16_t *message,
                             std::int32_t length, const char16_t *language)
{
    CComponent *const current = attachedComponent();
    if (current == nullptr)
        return 0;
    try {
        return current->Install(value, callback, message, length, language);
    } catch (const std::exception &failure) {
        reportFailure(message, length, component::wideText(failure.what()));
    } catch (...) {
        reportFailure(message, length, u"Unknwon exception");
    }
    return 0;
}

COMPONENT_EXPORT int WrapUp()
{
    CComponent *const current = attachedComponent();
    if (current == nullptr)
        return 0;
    try {
        current->WrapUp();
        return 1;
    } catch (...) {
        return 0;
    }
}
}
