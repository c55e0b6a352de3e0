#include "platform/devices/DeviceSetup.h"

#include "foundation/WideText.h"
#include "platform/registry/RegistryStore.h"

namespace devices {

namespace {

constexpr registry::Root machine = registry::Root::LocalMachine;
constexpr std::u16string_view classKey = u"System\\CurrentControlSet\\Control\\Class";
constexpr std::u16string_view enumKey = u"System\\CurrentControlSet\\Enum";

} // namespace

std::vector<std::u16string> classGuidsFromName(const std::u16string &className, std::size_t max)
{
    std::vector<std::u16string> guids;
    std::u16string guid;
    for (std::uint32_t index = 0;
         guids.size() < max && registry::enumKey(machine, classKey, index, guid) == registry::Success; ++index) {
        registry::Value value;
        const std::u16string key = std::u16string(classKey) + u"\\" + guid;
        if (registry::queryValue(machine, key, u"Class", value) == registry::Success &&
            util::equalNoCase(registry::stringOf(value), className))
            guids.push_back(guid);
    }
    return guids;
}

bool removeDevice(const std::u16string &instance)
{
    const std::u16string key = std::u16string(enumKey) + u"\\" + instance;
    return registry::openKey(machine, key) == registry::Success &&
           registry::deleteTree(machine, key) == registry::Success;
}

} // namespace devices
