#include "install/CWin2000DeviceList.h"

#include "InstallScene.h"
#include "platform/devices/DevicesControl.h"

#include <gtest/gtest.h>

using installtest::InstallScene;
using installtest::narrow;

namespace {

// Copies the identifiers into strings before the array is freed. The array ends with a null entry,
// and a null array counts as no match.
std::vector<std::string> matching(const CWin2000DeviceList &list, const char16_t *pattern)
{
    std::vector<std::string> ids;
    char16_t **found = list.FindMatchingIds(pattern);
    for (char16_t **id = found; id != nullptr && *id != nullptr; ++id)
        ids.push_back(narrow(*id));
    CWin2000DeviceList::FreeIdArray(found);
    return ids;
}

TEST(CWin2000DeviceList, ReadsHardwareIdentifiersIntoBuffersThatHoldThem)
{
    InstallScene scene;
    devices::control::addDevice(u"ROOT\\ZOV\\0000", {u"ROOT\\ZOV"});
    CWin2000DeviceList list;
    list.Enumerate();
    ASSERT_EQ(list.GetCount(), 1u);
    // ROOT\ZOV has 8 characters. Its terminator and the zero that closes the list make 10 units of
    // 2 bytes, so 20 bytes are needed and 19 are one too few.
    const std::uint32_t needed = (8 + 1 + 1) * 2;

    struct Case {
        const char *name;
        std::size_t index;
        bool withBuffer;
        std::uint32_t size;
        bool withSize;
        int answer;
        std::uint32_t sizeAfter;
    };
    const Case cases[] = {
        {"a size of 0 stores the needed size", 0, true, 0, true, 0, needed},
        {"no buffer stores the needed size", 0, false, 100, true, 0, needed},
        {"one byte short", 0, true, needed - 1, true, 0, needed},
        {"exactly enough", 0, true, needed, true, 1, needed},
        {"no size", 0, true, 0, false, 0, 0},
        {"past the last entry", 1, true, 100, true, 0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fill value shows whether a refused call wrote anything: the first byte must still be
        // 0xEE.
        std::vector<std::uint8_t> buffer(64, 0xEE);
        std::uint32_t size = c.size;
        EXPECT_EQ(list.GetHardwareIds(c.index, c.withBuffer ? buffer.data() : nullptr, c.withSize ? &size : nullptr),
                  c.answer);
        if (c.withSize)
            EXPECT_EQ(size, c.sizeAfter);
        if (c.answer == 1)
            EXPECT_EQ(hardwareIdList(buffer.data(), size), std::vector<std::u16string>{u"ROOT\\ZOV"});
        else
            EXPECT_EQ(buffer[0], 0xEE);
    }
}

TEST(CWin2000DeviceList, ChoosesOneMatchingIdentifierPerDevice)
{
    InstallScene scene;
    devices::control::addDevice(u"PCI\\VEN_1000&DEV_0079\\4&1",
                                {u"PCI\\VEN_1000&DEV_0079&SUBSYS_3C0A103C&REV_01",
                                 u"PCI\\VEN_1000&DEV_0079&SUBSYS_3C0A103C", u"pci\\ven_1000&dev_0079&cc_0104"});
    devices::control::addDevice(u"PCI\\VEN_1000&DEV_0080\\4&2",
                                {u"PCI\\VEN_1000&DEV_0080&REV_02", u"PCI\\VEN_1000&DEV_0080"});
    devices::control::addDevice(u"ROOT\\OTHER\\0000", {u"ROOT\\OTHER"});
    CWin2000DeviceList list;
    list.Enumerate();

    struct Case {
        const char *name;
        const char16_t *pattern;
        std::vector<std::string> ids;
    };
    // For DEV_0079 the identifier with REV_01 is passed over, and the later CC_0104 one does not
    // replace the choice because it is longer than the 21-character pattern. DEV_0080 has an
    // identifier of exactly 21 characters, which wins. VEN_1000 shows that a pattern may match
    // inside an identifier.
    const Case cases[] = {
        {"the one without a revision, upper-cased",
         u"pci\\ven_1000&dev_0079",
         {"PCI\\VEN_1000&DEV_0079&SUBSYS_3C0A103C"}},
        {"one exactly as long as the pattern replaces the choice",
         u"PCI\\VEN_1000&DEV_0080",
         {"PCI\\VEN_1000&DEV_0080"}},
        {"every device in device order",
         u"VEN_1000",
         {"PCI\\VEN_1000&DEV_0079&SUBSYS_3C0A103C", "PCI\\VEN_1000&DEV_0080"}},
        {"no device", u"USB\\", {}},
        {"no pattern", nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matching(list, c.pattern), c.ids);
    }
}

} // namespace
