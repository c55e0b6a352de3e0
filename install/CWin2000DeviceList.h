#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The present devices of one enumeration, as the device installation services list them.
struct DeviceInfoSet {
    std::vector<std::u16string> instances;
};

// One listed device: its set (not owned) and its place in it. Copies share the set.
class W2KDEVINST {
public:
    static constexpr std::uint32_t hardwareIdProperty = 1;
    static constexpr std::uint32_t multiStringType = 7;

    W2KDEVINST(const DeviceInfoSet *set, std::uint32_t index) : set_(set), index_(index) {}
    virtual ~W2KDEVINST() = default;

    // The registry property of the device as the system's property read gives it: 1 and the bytes
    // when the buffer holds them; 0 and the needed size when it does not, or when the device has
    // no such property or no set. Only the hardware-identifier list is known.
    int GetRegistryProperty(std::uint32_t property, std::uint32_t *type, std::uint8_t *buffer, std::uint32_t size,
                            std::uint32_t *needed) const;

private:
    const DeviceInfoSet *set_;
    std::uint32_t index_;
};

// Lists the present devices of every class and reads their hardware identifiers. A list lives for
// one enumeration; its sets go with it.
class CWin2000DeviceList {
public:
    CWin2000DeviceList() = default;
    virtual ~CWin2000DeviceList() = default;
    CWin2000DeviceList(const CWin2000DeviceList &) = delete;
    CWin2000DeviceList &operator=(const CWin2000DeviceList &) = delete;

    // One pass over the present devices, appended to the list.
    void Enumerate();
    std::size_t GetCount() const { return entries_.size(); }
    // 1 when the identifiers of the entry were read into the buffer; 0 and the needed size in
    // *size when the buffer is missing or too small; 0 without a size or past the last entry.
    int GetHardwareIds(std::size_t index, std::uint8_t *buffer, std::uint32_t *size) const;

    // One newly allocated identifier per device that has one containing the pattern (upper-cased
    // on both sides), preferring one without "&REV" or "&CC" and then one exactly as long as the
    // pattern; null-terminated, or null when no device matches. Free with FreeIdArray.
    char16_t **FindMatchingIds(const char16_t *pattern) const;
    static void FreeIdArray(char16_t **ids);

private:
    std::vector<std::unique_ptr<DeviceInfoSet>> sets_;
    std::vector<W2KDEVINST> entries_;
};

// The identifiers of a hardware-identifier list read into a buffer, bounded by its size.
std::vector<std::u16string> hardwareIdList(const std::uint8_t *buffer, std::size_t size);
