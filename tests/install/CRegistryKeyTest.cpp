#include "InstallScene.h"

#include "install/CRegistryKey.h"
#include "platform/registry/RegistryControl.h"
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

namespace {

using installtest::InstallScene;
using registry::Root;

constexpr Root machine = Root::LocalMachine;

// Every status other than Success reads as absent, so a key that exists but refuses to open would
// also give false.
bool keyExists(const std::u16string &path)
{
    return registry::openKey(machine, path) == registry::Success;
}

// Parents that are missing come into being with the key, which is why the tests name only the
// deepest path. A failed ASSERT leaves just this helper, and the calling test runs on.
void makeKey(const std::u16string &path)
{
    ASSERT_EQ(registry::createKey(machine, path, false), registry::Success);
}

TEST(CRegistryKey, DeleteTreeRemovesEveryLevelBelowTheKey)
{
    InstallScene scene;
    makeKey(u"Software\\Zov\\A\\A1");
    makeKey(u"Software\\Zov\\A\\A2");
    makeKey(u"Software\\Zov\\B");
    makeKey(u"Software\\Other");
    CRegistryKey key(u"Software\\Zov");
    EXPECT_EQ(key.DeleteTree(), 1);
    EXPECT_FALSE(keyExists(u"Software\\Zov"));
    EXPECT_TRUE(keyExists(u"Software\\Other"));
    // The second call finds no key at all and still answers 1, so a caller can repeat a deletion
    // without checking first.
    EXPECT_EQ(key.DeleteTree(), 1) << "a key that is gone counts as deleted";
}

TEST(CRegistryKey, DeleteTreeResetsAProtectedKeyOnceAndStopsWhenItStaysUndeletable)
{
    struct Case {
        const char *name;
        bool resettable;
        int answer;
        bool keyLeft;
        std::uint32_t resets;
    };
    // With the reset allowed, Locked refuses, its access list is reset once and the deletion goes
    // through, giving 1 and one reset. With the reset refused, nothing is counted as reset and the
    // answer is 0.
    const Case cases[] = {
        {"the reset right lets the key go", true, 1, false, 1},
        {"a refused reset leaves the tree and answers 0", false, 0, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        makeKey(u"Software\\Zov\\Locked\\Leaf");
        makeKey(u"Software\\Zov\\Plain");
        registry::control::protectKey(machine, u"Software\\Zov\\Locked", c.resettable);
        CRegistryKey key(u"Software\\Zov");
        EXPECT_EQ(key.DeleteTree(), c.answer);
        EXPECT_EQ(keyExists(u"Software\\Zov\\Locked"), c.keyLeft);
        // Leaf is gone in both cases because children are deleted before their parent. A failed
        // DeleteTree can thus leave a partly emptied tree, and nothing is restored.
        EXPECT_FALSE(keyExists(u"Software\\Zov\\Locked\\Leaf"));
        EXPECT_EQ(registry::control::accessListResets(), c.resets);
    }
}

TEST(CRegistryKey, ReadsAValueOnlyAsItsType)
{
    InstallScene scene;
    CRegistryKey key(u"Software\\Zov");
    ASSERT_EQ(key.WriteValue(u"Text", u"abc", registry::Sz), 1);
    ASSERT_EQ(key.WriteDword(u"Number", 7), 1);

    // A value that is never stored, so that a read which touches its output on failure would show.
    std::uint32_t number = 99;
    EXPECT_EQ(key.ReadDword(u"Text", &number), 0);
    EXPECT_EQ(number, 99u) << "a failed read leaves the output";
    EXPECT_EQ(key.ReadDword(u"Number", &number), 1);
    EXPECT_EQ(number, 7u);

    CStr text(u"unchanged");
    EXPECT_EQ(key.ReadString(u"Number", text), 0);
    EXPECT_EQ(text, u"unchanged");
    EXPECT_EQ(key.ReadString(u"Text", text), 1);
    EXPECT_EQ(text, u"abc");
    std::uint8_t bytes[8] = {};
    std::uint32_t size = sizeof bytes;
    EXPECT_EQ(key.ReadBinary(u"Text", bytes, &size), 0);
}

TEST(CRegistryKey, ReadsAStringByItsStoredSize)
{
    struct Case {
        const char *name;
        registry::Value stored;
        int answer;
        std::u16string text;
    };
    // Two UTF-16 characters, low byte first, in exactly four bytes. The reader has to end the text
    // by the stored size, as no terminator follows.
    registry::Value unterminated{registry::Sz, {'a', 0, 'b', 0}};
    // 130 characters and the terminator take 131 * 2 = 262 bytes, just over the 260 that fit. The
    // 129 characters of the last case take 130 * 2 = 260 and fill the room exactly.
    registry::Value tooLong = registry::stringValue(std::u16string(130, u'x'));
    const Case cases[] = {
        {"without a terminator", unterminated, 1, u"ab"},
        {"with two terminators", registry::Value{registry::Sz, {'a', 0, 0, 0, 0, 0}}, 1, u"a"},
        {"259 characters and the terminator do not fit 260 bytes", tooLong, 0, u"before"},
        {"129 characters fit", registry::stringValue(std::u16string(129, u'y')), 1, std::u16string(129, u'y')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        makeKey(u"Software\\Zov");
        ASSERT_EQ(registry::setValue(machine, u"Software\\Zov", u"V", c.stored), registry::Success);
        CRegistryKey key(u"Software\\Zov");
        CStr text(u"before");
        EXPECT_EQ(key.ReadString(u"V", text), c.answer);
        EXPECT_EQ(text, c.text);
    }
}

TEST(CRegistryKey, WriteValueSizesTheDataByItsType)
{
    // The literal's own terminator supplies the closing empty string: 3 + 1 + 3 + 1 + 1 = 9
    // characters, or 18 bytes.
    const char16_t multi[] = u"one\0two\0";
    const std::uint32_t dword = 0x01020304;
    const std::uint8_t binary[] = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char *name;
        const void *data;
        std::uint32_t type;
        std::uint32_t size;
        std::size_t stored;
    };
    // The sizes given for the first four types are deliberately wrong or zero, since the data
    // itself decides: "abc" takes 4 * 2 = 8 bytes even with 99 given. Only binary data relies on
    // the size, and 5 of its 6 bytes are stored.
    const Case cases[] = {
        {"a string with its terminator", u"abc", registry::Sz, 99, 8},
        {"an expandable string with its terminator", u"%x%", registry::ExpandSz, 0, 8},
        {"a DWORD as four bytes whatever the size", &dword, registry::Dword, 0, 4},
        {"a multi-string up to its empty string", multi, registry::MultiSz, 0, 18},
        {"binary data by the size given", binary, registry::Binary, 5, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        CRegistryKey key(u"Software\\New\\Key");
        ASSERT_EQ(key.WriteValue(u"V", c.data, c.type, c.size), 1) << "the key is created";
        registry::Value value;
        ASSERT_EQ(registry::queryValue(machine, u"Software\\New\\Key", u"V", value), registry::Success);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.data.size(), c.stored);
    }
}

TEST(CRegistryKey, AReadOnlyOpenRefusesWrites)
{
    InstallScene scene;
    makeKey(u"Software\\Zov");
    CRegistryKey key(u"Software\\Zov");
    // The access has to be chosen before Open, because the opened handle carries it.
    key.SetAccess(CRegistryKey::readAccess);
    ASSERT_EQ(key.Open(), 1);
    // An ASSERT, because the next line dereferences the handle.
    ASSERT_NE(key.GetKeyHandle(), nullptr);
    EXPECT_EQ(registry::setValue(*key.GetKeyHandle(), u"V", registry::dwordValue(1)), registry::AccessDenied);
    key.Close();
    EXPECT_EQ(key.GetKeyHandle(), nullptr);
}

TEST(CRegistryKey, OpensOnlyANamedKeyOnTheLocalMachine)
{
    struct Case {
        const char *name;
        const char16_t *machine;
        const char16_t *subkey;
        int exists;
    };
    // A null machine name means the local machine. The last case names a key that does exist
    // locally, so its 0 shows that an unreachable machine is not replaced by the local one.
    const Case cases[] = {
        {"an empty path", nullptr, u"", 0},
        {"a missing key", nullptr, u"Software\\Missing", 0},
        {"a key of the local machine", nullptr, u"Software\\Zov", 1},
        {"the same key on another machine", u"\\\\far", u"Software\\Zov", 0},
    };
    InstallScene scene;
    makeKey(u"Software\\Zov");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CRegistryKey key(c.machine, c.subkey);
        EXPECT_EQ(key.Exists(), c.exists);
    }
    CRegistryKey remote(u"\\\\far", u"Software\\Zov");
    EXPECT_EQ(remote.DeleteTree(), 0) << "a machine that does not connect deletes nothing";
    EXPECT_TRUE(keyExists(u"Software\\Zov"));
}

TEST(CRegistryKey, CreatesVolatileKeysThatARestartForgets)
{
    InstallScene scene;
    CRegistryKey key(u"Software\\Zov\\Session");
    ASSERT_EQ(key.CreateVolatile(), 1);
    // Closing the handle does not remove a volatile key; only the simulated restart below does.
    key.Close();
    EXPECT_TRUE(keyExists(u"Software\\Zov\\Session"));
    registry::control::forgetVolatileKeys();
    EXPECT_FALSE(keyExists(u"Software\\Zov\\Session"));
}

} // namespace
