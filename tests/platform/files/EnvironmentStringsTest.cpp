/*
 * Checks the expansion of percent-sign references against a table, after setting one variable and
 * unsetting the others so that the built-in defaults answer.
 */
#include "platform/files/EnvironmentStrings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(EnvironmentStrings, ExpandsReferencesAsTheSystemDoes)
{
    setenv("KIVA_SET", "value", 1);
    unsetenv("KIVA_UNSET");
    // Both spellings are unset because the process environment tells case apart, while the
    // expansion does not.
    unsetenv("SystemDrive");
    unsetenv("SYSTEMDRIVE");
    unsetenv("SystemRoot");
    unsetenv("SYSTEMROOT");
    unsetenv("ProgramFiles");
    unsetenv("PROGRAMFILES");
    unsetenv("ALLUSERSPROFILE");
    struct Case {
        const char *text;
        std::string expanded;
    };
    const Case cases[] = {
        {"%KIVA_SET%\\x", "value\\x"},
        {"%kiva_set%", "value"},
        {"%KIVA_UNSET%\\x", "%KIVA_UNSET%\\x"},
        {"100%", "100%"},
        {"%%KIVA_SET%", "%value"},
        {"a%KIVA_UNSET%KIVA_SET%", "a%KIVA_UNSETvalue"},
        {"%%", "%%"},
        {"%SystemDrive%\\zovsystem", "C:\\zovsystem"},
        {"%SYSTEMROOT%", "C:\\Windows"},
        {"%ProgramFiles%", "C:\\Program Files"},
        {"%AllUsersProfile%", "C:\\ProgramData"},
        {"no references", "no references"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(files::expandEnvironmentStrings(c.text), c.expanded);
    }
    EXPECT_EQ(files::systemDirectory(), "C:\\Windows\\system32");
    // A value in the environment wins over the default: the same reference gave C: in the table
    // and now gives D:.
    setenv("SystemDrive", "D:", 1);
    EXPECT_EQ(files::expandEnvironmentStrings("%SystemDrive%"), "D:");
    unsetenv("SystemDrive");
    unsetenv("KIVA_SET");
}

} // namespace
