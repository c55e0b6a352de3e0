/*
 * Checks a UTF-16 string class against small tables of inputs and expected texts. Results are
 * converted to std::u16string and compared whole, so one stray or missing character fails the
 * case. The buffer tests follow a fixed order: construct the text, call GetBuffer, write through
 * the raw pointer, call ReleaseBuffer, and only then read the text.
 */
#include "install/CStr.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(CStr, TakesWhatAFillingCallWroteIntoItsBuffer)
{
    struct Case {
        const char *name;
        std::u16string start;
        std::size_t length;
        std::u16string written; // what the "call" writes from the buffer's start
        bool terminated;
        // A count of 0 makes ReleaseBuffer find the end itself: at the terminator, or at the
        // length minus one if there is none. A positive count is held to the buffer's length, so
        // in a buffer of 4 a count of 100 keeps wxyz where 0 keeps wxy.
        int count;
        std::u16string text;
    };
    const Case cases[] = {
        {"12 characters up to the terminator", u"", 260, u"C:\\Windows\\x", true, 0, u"C:\\Windows\\x"},
        {"an explicit count", u"", 16, u"abcdef", true, 3, u"abc"},
        {"no terminator: cut at the buffer's length minus one", u"", 4, u"wxyz", false, 0, u"wxy"},
        {"a count past the buffer is held to it", u"", 4, u"wxyz", false, 100, u"wxyz"},
        {"length 0 holds the text and its terminator", u"keep", 0, u"", false, 0, u"keep"},
        {"a short buffer holds the start of the text", u"longer", 3, u"", false, 0, u"lo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CStr text(c.start.c_str());
        char16_t *buffer = text.GetBuffer(c.length);
        std::copy(c.written.begin(), c.written.end(), buffer);
        if (c.terminated)
            buffer[c.written.size()] = u'\0';
        text.ReleaseBuffer(c.count);
        EXPECT_EQ(std::u16string(text), c.text);
    }
}

TEST(CStr, ReleasingWithoutABufferChangesNothing)
{
    CStr text(u"same");
    // No GetBuffer came before, so the count of 2 must not cut the text to "sa".
    text.ReleaseBuffer(2);
    EXPECT_EQ(std::u16string(text), u"same");
    text.GetBuffer(0);
    text.ReleaseBuffer(0);
    // The release above already ended the buffer's use, so this second one must find nothing to
    // do.
    text.ReleaseBuffer(0);
    EXPECT_EQ(std::u16string(text), u"same");
}

TEST(CStr, CutsTrimsAndMapsCase)
{
    const CStr text(u"  Legacy_Device\t ");
    EXPECT_EQ(std::u16string(text.Mid(2, 6)), u"Legacy");
    // Index 10 is the e after the D. Only 7 of the 17 characters remain, so the count of 100 ends
    // with the text.
    EXPECT_EQ(std::u16string(text.Mid(10, 100)), u"evice\t ");
    EXPECT_EQ(std::u16string(text.Mid(17, 1)), u"");
    EXPECT_EQ(std::u16string(text.Mid(1000, 1)), u"");

    struct Case {
        const char *name;
        void (CStr::*change)();
        std::u16string start;
        std::u16string result;
    };
    // Blanks include U+3000 and U+00A0, and case mapping reaches past ASCII.
    const Case cases[] = {
        {"trim left", &CStr::TrimLeft, u" \t\u3000x y ", u"x y "},
        {"trim right", &CStr::TrimRight, u" x y\r\n\u00A0", u" x y"},
        {"trim right of blanks only", &CStr::TrimRight, u"   ", u""},
        {"upper", &CStr::MakeUpper, u"pci\\ven_abcd\u00e9", u"PCI\\VEN_ABCD\u00c9"},
        {"lower", &CStr::MakeLower, u"PCI\\VEN_ABCD\u00c9", u"pci\\ven_abcd\u00e9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CStr changed(c.start.c_str());
        (changed.*c.change)();
        EXPECT_EQ(std::u16string(changed), c.result);
    }
}

TEST(CStr, ComparesAndFindsWithoutRegardToCase)
{
    const CStr text(u"Root\\LEGACY_ZOVHLTH\\0000");
    EXPECT_EQ(text.FindNoCase(u"legacy_"), 5u);
    EXPECT_EQ(text.FindNoCase(u"missing"), CStr::npos);
    EXPECT_EQ(text.FindNoCase(nullptr), CStr::npos);
    EXPECT_EQ(text.CompareNoCase(u"root\\legacy_zovhlth\\0000"), 0);
    EXPECT_LT(CStr(u"abc").CompareNoCase(u"ABD"), 0);
    EXPECT_GT(CStr(u"abd").CompareNoCase(u"ABC"), 0);
    EXPECT_EQ(text.CompareNoCase(nullptr), 1);
    EXPECT_EQ(std::u16string(CStr(nullptr)), u"");
}

} // namespace
