#include "platform/inf/InfControl.h"
#include "platform/inf/InfInstall.h"
#include "platform/inf/InfText.h"

#include "foundation/WideText.h"
#include "platform/faults/StandInCall.h"
#include "platform/services/ServiceManager.h"

#include <mutex>
#include <optional>

namespace inf {

namespace {

struct AcceptedParts {
    std::mutex mutex;
    std::vector<std::u16string> parts;
};

AcceptedParts &accepted()
{
    static AcceptedParts instance;
    return instance;
}

// The parts besides the registry's that a flag selects, by the keys of their lines.
struct OtherPart {
    std::uint32_t flag;
    const char16_t *key;
};
constexpr OtherPart otherParts[] = {
    {partLogConfig, u"LogConf"}, {partIniFiles, u"UpdateInis"},       {partIni2Reg, u"UpdateIniFields"},
    {partIni2Reg, u"Ini2Reg"},   {partProfileItems, u"ProfileItems"},
};

constexpr std::uint32_t flagBinary = 0x00000001;
constexpr std::uint32_t flagNoClobber = 0x00000002;
constexpr std::uint32_t flagDeleteValue = 0x00000004;
constexpr std::uint32_t flagKeyOnly = 0x00000010;
constexpr std::uint32_t typeMask = 0xFFFF0001;
constexpr std::uint32_t typeMultiSz = 0x00010000;
constexpr std::uint32_t typeExpandSz = 0x00020000;
constexpr std::uint32_t typeDword = 0x00010001;

struct Target {
    registry::Root root;
    std::u16string path;
};

std::optional<Target> target(const InfLine &line, const registry::Handle &relativeRoot)
{
    struct RootName {
        const char16_t *name;
        registry::Root root;
    };
    constexpr RootName roots[] = {{u"HKCR", registry::Root::ClassesRoot},
                                  {u"HKCU", registry::Root::CurrentUser},
                                  {u"HKLM", registry::Root::LocalMachine},
                                  {u"HKU", registry::Root::Users}};
    const std::u16string rootName = line.field(1);
    const std::u16string subkey = line.field(2);
    if (util::equalNoCase(rootName, u"HKR")) {
        const std::u16string joined = relativeRoot.path.empty() || subkey.empty() ? relativeRoot.path + subkey
                                                                                  : relativeRoot.path + u"\\" + subkey;
        return Target{relativeRoot.root, joined};
    }
    for (const RootName &root : roots)
        if (util::equalNoCase(rootName, root.name))
            return Target{root.root, subkey};
    return std::nullopt;
}

std::optional<registry::Value> valueOf(const InfLine &line, std::uint32_t flags)
{
    std::vector<std::u16string> data;
    for (std::size_t index = 5; index <= line.fieldCount(); ++index)
        data.push_back(line.field(index));
    const std::u16string first = data.empty() ? std::u16string() : data.front();
    switch (flags & typeMask) {
    case typeDword: {
        const std::optional<std::uint32_t> value = first.empty() ? 0u : infNumber(first);
        return value ? std::optional(registry::dwordValue(*value)) : std::nullopt;
    }
    case typeMultiSz:
        return registry::Value{registry::MultiSz, registry::multiStringBytes(data)};
    case flagBinary: {
        registry::Value value{registry::Binary, {}};
        for (const std::u16string &byte : data) {
            const std::optional<std::uint32_t> parsed = infNumber(u"0x" + byte);
            if (!parsed || *parsed > 0xFF)
                return std::nullopt;
            value.data.push_back(static_cast<std::uint8_t>(*parsed));
        }
        return value;
    }
    case typeExpandSz: {
        registry::Value value = registry::stringValue(first);
        value.type = registry::ExpandSz;
        return value;
    }
    default:
        return registry::stringValue(first);
    }
}

std::uint32_t addRegistryLine(const InfLine &line, const registry::Handle &relativeRoot)
{
    const std::optional<Target> key = target(line, relativeRoot);
    const std::optional<std::uint32_t> flags = line.field(4).empty() ? 0u : infNumber(line.field(4));
    if (!key || !flags)
        return errorBadRegistryLine;
    const std::u16string name = line.field(3);
    if (*flags & flagDeleteValue) {
        registry::deleteValue(key->root, key->path, name);
        return registry::Success;
    }
    if (const std::uint32_t created = registry::createKey(key->root, key->path, false); created != registry::Success)
        return created;
    if (*flags & flagKeyOnly || (name.empty() && line.fieldCount() < 5))
        return registry::Success;
    registry::Value existing;
    if (*flags & flagNoClobber && registry::queryValue(key->root, key->path, name, existing) == registry::Success)
        return registry::Success;
    const std::optional<registry::Value> value = valueOf(line, *flags);
    return value ? registry::setValue(key->root, key->path, name, *value) : errorBadRegistryLine;
}

std::uint32_t deleteRegistryLine(const InfLine &line, const registry::Handle &relativeRoot)
{
    const std::optional<Target> key = target(line, relativeRoot);
    if (!key)
        return errorBadRegistryLine;
    if (line.fieldCount() >= 3 && !line.field(3).empty())
        registry::deleteValue(key->root, key->path, line.field(3));
    else if (!key->path.empty())
        registry::deleteTree(key->root, key->path);
    return registry::Success;
}

// Runs the lines of every list that the section's lines of that key name; the first error is
// the answer, after every line was tried.
template <typename Apply>
std::uint32_t forEachListed(const InfFile &file, std::u16string_view section, std::u16string_view key, Apply apply)
{
    std::uint32_t result = registry::Success;
    for (const InfLine &line : *file.section(section)) {
        if (!util::equalNoCase(line.key, key))
            continue;
        for (const std::u16string &list : line.fields) {
            const std::vector<InfLine> *lines = file.section(list);
            for (std::size_t i = 0; lines != nullptr && i < lines->size(); ++i)
                if (const std::uint32_t done = apply((*lines)[i]); result == registry::Success)
                    result = done;
        }
    }
    return result;
}

void noteOtherParts(const InfFile &file, std::u16string_view section, std::uint32_t parts)
{
    std::lock_guard lock(accepted().mutex);
    for (const InfLine &line : *file.section(section))
        for (const OtherPart &part : otherParts)
            if (parts & part.flag && util::equalNoCase(line.key, part.key))
                accepted().parts.push_back(std::u16string(section) + u":" + part.key);
}

services::ServiceConfig serviceConfig(const InfFile &file, const InfLine &addService)
{
    services::ServiceConfig config;
    config.name = addService.field(1);
    const std::u16string installSection = addService.field(3);
    auto text = [&](const char16_t *key) {
        const InfLine *line = file.line(installSection, key);
        return line != nullptr ? line->field(1) : std::u16string();
    };
    auto numeric = [&](const char16_t *key, std::uint32_t fallback) { return infNumber(text(key)).value_or(fallback); };
    config.displayName = text(u"DisplayName");
    config.imagePath = text(u"ServiceBinary");
    config.group = text(u"LoadOrderGroup");
    config.type = numeric(u"ServiceType", config.type);
    config.start = numeric(u"StartType", config.start);
    config.errorControl = numeric(u"ErrorControl", config.errorControl);
    return config;
}

} // namespace

std::uint32_t installSection(const InfFile &file, std::u16string_view section, std::uint32_t parts,
                             const registry::Handle &relativeRoot)
{
    const faults::StandInCall call("inf.installSection", std::u16string_view(section));
    if (call.fault())
        return *call.fault();
    if (file.section(section) == nullptr)
        return errorSectionNotFound;
    noteOtherParts(file, section, parts);
    if (!(parts & partRegistry))
        return registry::Success;
    const std::uint32_t deleted = forEachListed(
        file, section, u"DelReg", [&](const InfLine &line) { return deleteRegistryLine(line, relativeRoot); });
    const std::uint32_t added = forEachListed(file, section, u"AddReg",
                                              [&](const InfLine &line) { return addRegistryLine(line, relativeRoot); });
    return deleted != registry::Success ? deleted : added;
}

std::uint32_t installServices(const InfFile &file, std::u16string_view section)
{
    const faults::StandInCall call("inf.installServices", std::u16string_view(section));
    if (call.fault())
        return *call.fault();
    const std::vector<InfLine> *lines = file.section(section);
    if (lines == nullptr)
        return errorSectionNotFound;
    std::uint32_t result = services::Success;
    for (const InfLine &line : *lines) {
        std::uint32_t done = services::Success;
        if (util::equalNoCase(line.key, u"AddService"))
            done = services::createService(serviceConfig(file, line));
        else if (util::equalNoCase(line.key, u"DelService"))
            done = services::deleteService(line.field(1));
        if (done == services::DoesNotExist && util::equalNoCase(line.key, u"DelService"))
            done = services::Success;
        if (result == services::Success)
            result = done;
    }
    return result;
}

namespace control {

std::vector<std::u16string> acceptedParts()
{
    std::lock_guard lock(accepted().mutex);
    return accepted().parts;
}

void clearAcceptedParts()
{
    std::lock_guard lock(accepted().mutex);
    accepted().parts.clear();
}

} // namespace control

} // namespace inf
