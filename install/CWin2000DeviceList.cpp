/*
 * Takes snapshots of the present devices and answers questions about their hardware identifiers.
 * Enumerate stores each snapshot as a set and adds one entry per device that points into it.
 * FindMatchingIds then reads each entry through GetHardwareIds, which relies on
 * GetRegistryProperty for the bytes, and hands the caller an array that FreeIdArray releases.
 */
#include "install/CWin2000DeviceList.h"

#include "foundation/WideText.h"
#include "platform/devices/PresentDevices.h"
#include "platform/registry/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <optional>

int W2KDEVINST::GetRegistryProperty(std::uint32_t property, std::uint32_t *type, std::uint8_t *buffer,
                                    std::uint32_t size, std::uint32_t *needed) const
{
    std::vector<std::uint8_t> bytes;
    // The order matters: the set and the index are checked before the instance is read.
    if (set_ == nullptr || index_ >= set_->instances.size() || property != hardwareIdProperty ||
        !devices::hardwareIdBytes(set_->instances[index_], bytes))
        return 0;
    const auto length = static_cast<std::uint32_t>(bytes.size());
    // The size is reported before the buffer is tested, so a caller can pass a null buffer to
    // learn how much to allocate.
    if (needed != nullptr)
        *needed = length;
    if (buffer == nullptr || size < length)
        return 0;
    std::memcpy(buffer, bytes.data(), bytes.size());
    if (type != nullptr)
        *type = multiStringType;
    return 1;
}

void CWin2000DeviceList::Enumerate()
{
    auto set = std::make_unique<DeviceInfoSet>();
    set->instances = devices::presentDevices();
    // Entries keep a plain pointer to the set. It stays valid when the owning pointer moves into
    // sets_ below and when sets_ grows, because the set itself stays in place on the heap.
    for (std::uint32_t index = 0; index < set->instances.size(); ++index)
        entries_.emplace_back(set.get(), index);
    sets_.push_back(std::move(set));
}

int CWin2000DeviceList::GetHardwareIds(std::size_t index, std::uint8_t *buffer, std::uint32_t *size) const
{
    if (size == nullptr || index >= entries_.size())
        return 0;
    std::uint32_t needed = 0;
    if (entries_[index].GetRegistryProperty(W2KDEVINST::hardwareIdProperty, nullptr, buffer, *size, &needed) == 1)
        return 1;
    // On success *size keeps the buffer's capacity; it changes only when a needed size is known.
    if (needed != 0)
        *size = needed;
    return 0;
}

char16_t **CWin2000DeviceList::FindMatchingIds(const char16_t *pattern) const
{
    constexpr std::uint32_t bufferSize = 4096;
    if (pattern == nullptr)
        return nullptr;
    const std::u16string wanted = util::upperWide(pattern);
    std::vector<std::u16string> chosen;
    std::vector<std::uint8_t> buffer(bufferSize);
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        std::uint32_t size = bufferSize;
        if (GetHardwareIds(index, buffer.data(), &size) != 1)
            continue;
        std::optional<std::u16string> choice;
        for (const std::u16string &id : hardwareIdList(buffer.data(), buffer.size())) {
            const std::u16string upper = util::upperWide(id);
            if (upper.find(wanted) == std::u16string::npos)
                continue;
            const bool plain =
                upper.find(u"&REV") == std::u16string::npos && upper.find(u"&CC") == std::u16string::npos;
            // The first plain match becomes the choice; later only an identifier as long as the
            // pattern, hence equal to it, replaces it. For "PCI\VEN_1234&DEV_5678", a list of that
            // text with "&SUBSYS_00011234&REV_02", then with "&SUBSYS_00011234", then alone skips
            // the first, takes the second and ends with the third.
            if ((!choice && plain) || (choice && upper.size() == wanted.size()))
                choice = upper;
        }
        if (choice)
            chosen.push_back(*choice);
    }
    if (chosen.empty())
        return nullptr;
    // The extra place holds the closing null, the only mark by which FreeIdArray finds the end.
    auto **ids = new char16_t *[chosen.size() + 1];
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        ids[i] = new char16_t[chosen[i].size() + 1];
        std::copy_n(chosen[i].c_str(), chosen[i].size() + 1, ids[i]);
    }
    ids[chosen.size()] = nullptr;
    return ids;
}

void CWin2000DeviceList::FreeIdArray(char16_t **ids)
{
    if (ids == nullptr)
        return;
    for (char16_t **id = ids; *id != nullptr; ++id)
        delete[] * id;
    delete[] ids;
}

std::vector<std::u16string> hardwareIdList(const std::uint8_t *buffer, std::size_t size)
{
    return registry::multiStrings(buffer, size);
}
