#pragma once

#include <cstdint>

// The library's face to a host installer: four plain C functions, found by name, and the entry
// point that the loader calls. A host loads the library, asks the interface version and the
// properties, installs when it decides to update, wraps up and unloads. Every answer is 1 or 0
// (a failure); no exception leaves the library.
extern "C" {

// The loader's reasons for calling the entry point.
enum ComponentEntryReason : std::uint32_t {
    COMPONENT_PROCESS_DETACH = 0,
    COMPONENT_PROCESS_ATTACH = 1,
    COMPONENT_THREAD_ATTACH = 2,
    COMPONENT_THREAD_DETACH = 3,
};

// The component's property ids: texts sized in characters, the install-status record in bytes.
enum ComponentProperty : std::int32_t {
    COMPONENT_PROPERTY_NAME = 1,
    COMPONENT_PROPERTY_DESCRIPTION = 2,
    COMPONENT_PROPERTY_INSTALLED_VERSION = 3,
    COMPONENT_PROPERTY_VERSION = 4,
    COMPONENT_PROPERTY_INSTALL_STATUS = 5,
};

typedef void (*ComponentInstallCallback)(const char16_t *message);

// Runs from the library's load and unload hooks with the attach and detach reasons, and may be
// called directly: attach starts a new session of the engine, makes the component and hands it the
// host's command line; detach deletes it and ends the session, unless the third argument is not
// null, as the unload hook passes it when the process ends. 0 only when making or initialising the
// component raised.
int DllMain(void *module, std::uint32_t reason, void *processEnds);
// Writes 100.
int GetInterfaceVersion(std::int32_t *version);
int GetProperty(std::int32_t id, void *buffer, std::int32_t size, const char16_t *language);
// Discovers when not done yet, then flashes (or closes the discovery report). A failure's text, or
// "Unknwon exception", goes to a message buffer of more than 10 characters.
int Install(std::int32_t value, ComponentInstallCallback callback, char16_t *message, std::int32_t length,
            const char16_t *language);
// The next query discovers again.
int WrapUp();

typedef int (*DllMainFunction)(void *, std::uint32_t, void *);
typedef int (*GetInterfaceVersionFunction)(std::int32_t *);
typedef int (*GetPropertyFunction)(std::int32_t, void *, std::int32_t, const char16_t *);
typedef int (*InstallFunction)(std::int32_t, ComponentInstallCallback, char16_t *, std::int32_t, const char16_t *);
typedef int (*WrapUpFunction)();
}
