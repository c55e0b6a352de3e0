/*
 * These cases check three text lookups of the installer: message texts by row and language code,
 * hardware identifiers built from bare characters, and bit masks for edition names. Each test
 * walks a table of inputs and expected answers, and SCOPED_TRACE puts the current input into a
 * failure message. Wide results pass through narrow before comparison with byte strings, so the
 * expected texts are written as UTF-8 escapes. The tests share no state and can run in any order.
 */
#include "install/EditionMask.h"
#include "install/HardwareIdText.h"
#include "install/MessageTable.h"

#include "InstallScene.h"

#include <gtest/gtest.h>

namespace {

using installtest::narrow;

// Letter case does not matter, so fr and FR both give column 1. Column 0 is English and also the
// fallback: the unlisted pt, an empty code and a null pointer land there.
TEST(MessageTable, MapsLanguageCodesToColumns)
{
    struct Case {
        const char16_t *code;
        std::size_t column;
    };
    const Case cases[] = {{u"en", 0}, {u"fr", 1}, {u"FR", 1}, {u"it", 2}, {u"De", 3},
                          {u"es", 4}, {u"ja", 5}, {u"pt", 0}, {u"", 0},   {nullptr, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code != nullptr ? narrow(c.code) : "null");
        EXPECT_EQ(install::languageIndex(c.code), c.column);
    }
}

// Both functions take the same row and code but choose the language differently. messageText uses
// the column of the code, while localizedMessage answers Japanese for ja and English for the other
// codes tried here, so a French or German code gives two different texts.
TEST(MessageTable, GivesColumnTextsToStatusAndJapaneseOrEnglishToInstallMessages)
{
    struct Case {
        const char *name;
        install::MessageRow row;
        const char16_t *code;
        std::string status;    // messageText
        std::string localized; // localizedMessage
    };
    const Case cases[] = {
        {"French status text, English install message", install::OsNotSupported, u"FR",
         "Le syst\xC3\xA8me d'exploitation n'est pas pris en charge\r\n", "The OS is not supported.\r\n"},
        {"Japanese both ways", install::NoDevicesFound, u"ja",
         "\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB\xE3\x81\x99\xE3\x82\x8B"
         "\xE3\x83\x87\xE3\x83\x90\xE3\x82\xA4\xE3\x82\xB9\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B"
         "\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82",
         "\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB\xE3\x81\x99\xE3\x82\x8B"
         "\xE3\x83\x87\xE3\x83\x90\xE3\x82\xA4\xE3\x82\xB9\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B"
         "\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82"},
        {"Italian repeats English", install::MarkedForRemoval, u"it",
         "The component is marked for removal upon the next reboot.  Install can not continue.\r\n",
         "The component is marked for removal upon the next reboot.  Install can not continue.\r\n"},
        {"German with its sharp s", install::DeviceInstallFailed, u"de",
         "Die Installation auf mindestens einem Ger\xC3\xA4t ist fehlgeschlagen. Vielleicht wurde ein Ger\xC3\xA4t "
         "im Ger\xC3\xA4te-Manager gel\xC3\xB6scht, und der Computer mu\xC3\x9F zur vollst\xC3\xA4ndigen "
         "Installation des Treibers f\xC3\xBCr dieses Ger\xC3\xA4t neu gestartet werden.",
         "Installation failed on at least one device.  One of the devices may have been deleted through Device "
         "Manager and a reboot may be necessary to complete the driver installation for this device."},
        {"the shell failure is English everywhere", install::ShellExecuteFailed, u"ja",
         "An error occurred during the ShellExecute command.", "An error occurred during the ShellExecute command."},
        {"an unknown language is English", install::UnknownInfType, u"xx",
         "Unknown INF file type -- installation will not continue.",
         "Unknown INF file type -- installation will not continue."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(narrow(install::messageText(c.row, c.code)), c.status);
        EXPECT_EQ(narrow(install::localizedMessage(c.row, c.code)), c.localized);
    }
}

// Only the first unit of each text is read, so an empty cell fails while a wrong text passes. A
// row added to the table is covered through messageRows; a new language has to be added to the
// inner list by hand.
TEST(MessageTable, HasTextInEveryCell)
{
    for (std::size_t row = 0; row < install::messageRows; ++row)
        for (const char16_t *code : {u"en", u"fr", u"it", u"de", u"es", u"ja"}) {
            SCOPED_TRACE(row);
            EXPECT_NE(install::messageText(static_cast<install::MessageRow>(row), code)[0], u'\0');
        }
}

// The length alone picks the form: 7 characters give the starred form, 8 give vendor and device,
// 16 add the subsystem, and 0, 4 or 15 give an empty text. With 16 the last two groups swap
// places: ABCD 1234 ABCD 5678 ends in SUBSYS_5678ABCD.
TEST(HardwareIdText, FormsIdentifiersByLength)
{
    struct Case {
        std::u16string text;
        std::u16string id;
    };
    const Case cases[] = {
        {u"ABC0001", u"*ABC0001"},
        {u"ABCD1234", u"PCI\\VEN_ABCD&DEV_1234"},
        {u"ABCD1234ABCD5678", u"PCI\\VEN_ABCD&DEV_1234&SUBSYS_5678ABCD"},
        {u"ABCD", u""},
        {u"", u""},
        {u"ABCD1234ABCD567", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(narrow(c.text));
        EXPECT_EQ(install::hardwareIdText(c.text), c.id);
    }
}

TEST(EditionMask, ReadsEveryEditionInAnyCase)
{
    struct Case {
        const char16_t *edition;
        std::uint16_t mask;
    };
    // A combined name keeps the bits its parts have in common: r2 is 0xFF0C and srvr is 0xFF05, so
    // r2srvr is 0xFF04, and dc 0x040F with core 0xFF0A gives 0x040A. An empty or null edition sets
    // every bit, while the unknown word server gives 0.
    const Case cases[] = {
        {u"", 0xFFFF},       {u"srvr", 0xFF05},   {u"core", 0xFF0A},     {u"r2", 0xFF0C},
        {u"r2srvr", 0xFF04}, {u"R2Core", 0xFF08}, {u"dc", 0x040F},       {u"dcsrvr", 0x0405},
        {u"DcCore", 0x040A}, {u"dcr2", 0x040C},   {u"dcr2srvr", 0x0404}, {u"dcr2core", 0x0408},
        {u"SBS", 0x0205},    {u"sbsr2", 0x0204},  {u"server", 0},        {nullptr, 0xFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edition != nullptr ? narrow(c.edition) : "null");
        EXPECT_EQ(install::editionMask(c.edition), c.mask);
    }
}

} // namespace
