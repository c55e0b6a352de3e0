#include "InstallScene.h"

#include "install/CPlatformModelList.h"
#include "platform/wmi/WmiControl.h"

#include <gtest/gtest.h>

namespace {

using installtest::InstallScene;

TEST(CPlatformModelList, MatchesTheMachineModelWithoutCaseOrTrailingBlanks)
{
    struct Case {
        const char *name;
        std::u16string machine;
        const char16_t *model;
        int match;
    };
    // This string and the last case's machine model agree, apart from case, for 254 characters and
    // differ only in the next one, B against A. A match therefore shows that the comparison stops
    // there.
    static const std::u16string longModel = std::u16string(254, u'X') + u"B";
    const Case cases[] = {
        {"trailing blanks on the machine's side", u"Zov Server 100  ", u"zov server 100", 1},
        {"trailing tab and line ends on the package's side", u"Zov Server 100", u"ZOV SERVER 100\t\r\n", 1},
        {"leading blanks count", u"Zov Server 100", u" Zov Server 100", 0},
        {"another model", u"Zov Server 100", u"Zov Server 200", 0},
        {"null", u"Zov Server 100", nullptr, 0},
        {"only the first 254 characters count", std::u16string(254, u'x') + u"A", longModel.c_str(), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        wmi::control::reset();
        wmi::control::setComputerSystem(c.machine, u"HOST1");
        CPlatformModelList list;
        list.Query();
        EXPECT_EQ(list.Match(c.model), c.match);
        EXPECT_EQ(list.GetErrorCode(), 0u);
    }
}

TEST(CPlatformModelList, WalksTheEntriesModelThenName)
{
    InstallScene scene;
    wmi::control::reset();
    wmi::control::setComputerSystem(u"Zov Server 100", u"HOST1");
    CPlatformModelList list;
    list.Query();
    ASSERT_TRUE(list.First());
    EXPECT_EQ(std::u16string(list.GetCurrentText()), u"Zov Server 100");
    // The host name sits textLength characters after the model, at a fixed distance that does not
    // depend on how long the model is.
    EXPECT_EQ(std::u16string(list.GetCurrentText() + CPlatformModelList::textLength), u"HOST1");
    EXPECT_FALSE(list.Next());
}

TEST(CPlatformModelList, AnUnreachableServiceMatchesNothing)
{
    InstallScene scene;
    wmi::control::reset();
    wmi::control::failConnect(true);
    CPlatformModelList list;
    list.Query();
    // Query returns nothing the test looks at, so the failure shows only here, and the list stays
    // empty.
    EXPECT_EQ(list.GetErrorCode(), 11u);
    EXPECT_EQ(std::u16string(list.GetErrorText()), u"An error occurred initializing the COM environment.");
    EXPECT_EQ(list.Match(u"Kiva Model 100"), 0);
    EXPECT_FALSE(list.First());
    wmi::control::reset();
}

} // namespace
