/*
 * Loads the component as a shared library and calls its three exports, turning their UTF-16
 * answers into UTF-8. load() must succeed before any other method is called, since the function
 * pointers are null until then. The library handle is not kept, so nothing here unloads it.
 */
#include "ComponentLibrary.h"

#include "foundation/Utf.h"
#include "install/InstallStatus.h"

#include <dlfcn.h>

namespace {

constexpr std::int32_t textLength = 1024;
const char16_t language[] = u"en";

std::string narrow(const char16_t *text)
{
    return util::u16tou8(text, '?');
}

} // namespace

std::optional<std::string> ComponentLibrary::load(const std::string &path)
{
    // RTLD_NOW resolves every function at once, so a missing one fails the load and not a later
    // call.
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return std::string(dlerror());
    getProperty_ = reinterpret_cast<GetPropertyFunction>(dlsym(library, "GetProperty"));
    install_ = reinterpret_cast<InstallFunction>(dlsym(library, "Install"));
    wrapUp_ = reinterpret_cast<WrapUpFunction>(dlsym(library, "WrapUp"));
    if (getProperty_ == nullptr || install_ == nullptr || wrapUp_ == nullptr)
        return path + ": the component's exports are missing";
    return std::nullopt;
}

std::string ComponentLibrary::text(std::int32_t property) const
{
    char16_t buffer[textLength] = {};
    return getProperty_(property, buffer, textLength, language) == 1 ? narrow(buffer) : std::string();
}

ComponentLibrary::InstallStatus ComponentLibrary::installStatus() const
{
    install::InstallStatusRecord record{};
    InstallStatus answer;
    // The size here is in bytes, while text() passes a count of char16_t units. The zeroed record
    // gives status 0 and an empty text if nothing is filled in.
    answer.answer = getProperty_(COMPONENT_PROPERTY_INSTALL_STATUS, &record, sizeof record, language);
    answer.status = record.status;
    answer.text = narrow(record.text);
    return answer;
}

ComponentLibrary::InstallResult ComponentLibrary::install() const
{
    char16_t message[textLength] = {};
    InstallResult result;
    result.answer = install_(0, nullptr, message, textLength, language);
    result.message = narrow(message);
    return result;
}
