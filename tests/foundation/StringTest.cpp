/*
 * Checks Common::string: construction, independence of copies, searching, comparison, trimming,
 * cutting and replacing, and use from several threads. Most tests are tables of cases, and where
 * building a string is itself the thing tested, a row holds a function that makes it. A string has
 * an explicit length and may contain NULs, so results go through bytesOf, which compares all
 * bytes. Operations that take C text see it up to its first NUL, and several cases turn on that
 * difference.
 */
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using Common::string;

namespace {

// Passes the length explicitly, as building from c_str alone would drop everything after an inner
// NUL.
std::string bytesOf(const string &s)
{
    return std::string(s.c_str(), static_cast<size_t>(s.size()));
}

TEST(StringTest, ConstructionAndAssignmentGiveTheExpectedBytes)
{
    struct Case {
        const char *name;
        std::function<string()> make;
        std::string expected;
    };
    // The NUL character is treated in two ways: constructing from it gives a string of size 1,
    // while assigning it gives an empty string. A null pointer also makes an empty string.
    const Case cases[] = {
        {"default", [] { return string(); }, std::string()},
        {"cleared",
         [] {
             string s("abc");
             s.clear();
             return s;
         },
         std::string()},
        {"one NUL character", [] { return string('\0'); }, std::string(1, '\0')},
        {"text up to its NUL", [] { return string("abc"); }, "abc"},
        {"explicit length keeps inner NUL", [] { return string("a\0b", 3); }, std::string("a\0b", 3)},
        {"offset and length", [] { return string("abcdef", 2, 3); }, "cde"},
        {"null text", [] { return string(static_cast<const char *>(nullptr)); }, std::string()},
        {"assigned NUL character",
         [] {
             string s("abc");
             s = '\0';
             return s;
         },
         std::string()},
        {"assigned character",
         [] {
             string s("abc");
             s = 'x';
             return s;
         },
         "x"},
        {"assigned text",
         [] {
             string s("abc");
             s = "de";
             return s;
         },
         "de"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const string s = c.make();
        EXPECT_EQ(bytesOf(s), c.expected);
        EXPECT_EQ(s.size(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(s.empty(), c.expected.empty());
        // The byte after the text is a NUL in each row, the empty ones included, so c_str can be
        // passed on as C text.
        EXPECT_EQ(s.c_str()[s.size()], '\0');
    }
}

// Each change is made to one string and then checked on the other, so an append or replace that
// wrote into storage common to both would show.
TEST(StringTest, ChangesNeverReachACopy)
{
    string s("ab");
    string t(s);
    t += "cd";
    EXPECT_EQ(bytesOf(s), "ab");
    EXPECT_EQ(bytesOf(t), "abcd");

    string u = s;
    u.replace(0, 1, "X");
    u = u + "!";
    EXPECT_EQ(bytesOf(s), "ab");
    EXPECT_EQ(bytesOf(u), "Xb!");

    string twice = s;
    // Source and target are the same string, so its old text must stay readable while the result
    // is built: "ab" becomes "abab".
    twice += twice;
    EXPECT_EQ(bytesOf(twice), "abab");
    EXPECT_EQ(bytesOf(s), "ab");

    string self("keep");
    const string &alias = self;
    // Assigning through the alias must not release the text before it is taken over.
    self = alias;
    EXPECT_EQ(bytesOf(self), "keep");
}

// One search: where it starts and the index it should return, with -1 for no match.
struct SearchCase {
    const char *name;
    const char *text;
    const char *needle;
    int start;
    int expected;
};

// Every search runs with C text, a string and, for one-character needles, the character.
template <size_t N>
void expectSearches(const SearchCase (&cases)[N], bool backward)
{
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        const string text(c.text);
        const string needle(c.needle);
        EXPECT_EQ(backward ? text.rfind(c.needle, c.start) : text.find(c.needle, c.start), c.expected);
        EXPECT_EQ(backward ? text.rfind(needle, c.start) : text.find(needle, c.start), c.expected);
        // The character overload is given the same start and must return the same index as the
        // text overloads.
        if (needle.size() == 1) {
            EXPECT_EQ(backward ? text.rfind(c.needle[0], c.start) : text.find(c.needle[0], c.start), c.expected);
        }
    }
}

// A start of -1 becomes a huge unsigned number beyond any match, so nothing is found. For "bc" in
// "abcabc" the last possible start is 6 - 2 = 4, so 5 fails. An empty needle matches at any start
// up to and including the size: 3 is found in "abc", 4 is not.
TEST(StringTest, ForwardSearchTakesItsStartAsUnsigned)
{
    const SearchCase cases[] = {
        {"empty needle at start", "abc", "", 2, 2},
        {"empty needle at the end", "abc", "", 3, 3},
        {"empty needle past the end", "abc", "", 4, -1},
        {"needle longer than text", "abc", "abcd", 0, -1},
        {"negative start", "abcabc", "a", -1, -1},
        {"first match", "abcabc", "bc", 0, 1},
        {"match after start", "abcabc", "bc", 2, 4},
        {"start beyond size - n", "abcabc", "bc", 5, -1},
        {"no match", "abcabc", "cb", 0, -1},
        {"case counts", "abc", "B", 0, -1},
    };
    expectSearches(cases, false);
}

// Here a start out of range is moved back instead of failing. A negative one means the last
// character, so an empty needle in "abc" gives 2, not 3. A start that leaves no room for the
// needle moves to size minus needle length: for "ab" in "abcab", 4 becomes 5 - 2 = 3. Empty text
// with an empty needle gives 0.
TEST(StringTest, BackwardSearchClampsItsStart)
{
    const SearchCase cases[] = {
        {"from -1 finds the last", "abca", "a", -1, 3},
        {"from 2 goes down to 0", "abca", "a", 2, 0},
        {"any negative start means the end", "abca", "a", -7, 3},
        {"start past the end means the end", "abca", "a", 40, 3},
        {"start + n past the size", "abcab", "ab", 4, 3},
        {"needle longer than text", "abc", "abcd", -1, -1},
        {"empty needle at the clamped start", "abc", "", -1, 2},
        {"empty needle in empty text", "", "", -1, 0},
        {"empty needle in empty text from 3", "", "", 3, 0},
        {"no match", "abc", "x", -1, -1},
    };
    expectSearches(cases, true);
}

TEST(StringTest, ComparisonsSeeCTextUpToItsNul)
{
    // Two strings are equal when all three bytes match. Against C text the right side ends at its
    // NUL, so both literals below count as "a", one byte against three.
    const string inner("a\0b", 3);
    const string sameInner("a\0b", 3);
    EXPECT_TRUE(inner == sameInner);
    EXPECT_FALSE(inner == "a");
    EXPECT_FALSE(inner == "a\0b");
    // The unequal test reads the other side as C text, so it also holds for these two.
    EXPECT_TRUE(inner != sameInner);

    // Rows without inner NULs, for which the string and C text forms must agree. Order goes by
    // byte value, so "B" precedes "a", and a text precedes its own extensions.
    struct Case {
        const char *left;
        const char *right;
        bool equal;
        bool less;
    };
    const Case cases[] = {
        {"abc", "abc", true, false}, {"abc", "abd", false, true}, {"abc", "ab", false, false},
        {"B", "a", false, true},     {"", "a", false, true},      {"abc", "ABC", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        const string left(c.left);
        EXPECT_EQ(left == string(c.right), c.equal);
        EXPECT_EQ(left == c.right, c.equal);
        EXPECT_EQ(left != string(c.right), !c.equal);
        EXPECT_EQ(left != c.right, !c.equal);
        EXPECT_EQ(left < string(c.right), c.less);
        EXPECT_EQ(left < c.right, c.less);
    }
}

// Space, tab, carriage return and line feed are trimmed; vertical tab and form feed stay, as the
// last row shows. A text made up of trimmed characters becomes empty from either side.
TEST(StringTest, TrimmingAndUpperCaseBuildNewStrings)
{
    struct Case {
        const char *text;
        const char *trimmed;
        const char *left;
        const char *right;
    };
    const Case cases[] = {
        {" \t\r\nin ner \n\t ", "in ner", "in ner \n\t ", " \t\r\nin ner"},
        {" \t\r\n", "", "", ""},
        {"", "", "", ""},
        {"x", "x", "x", "x"},
        {"\vx\f", "\vx\f", "\vx\f", "\vx\f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const string text(c.text);
        EXPECT_EQ(bytesOf(text.trim()), c.trimmed);
        EXPECT_EQ(bytesOf(text.trimLeft()), c.left);
        EXPECT_EQ(bytesOf(text.trimRight()), c.right);
        // The source is compared last, after all three trims, to show that they return new
        // strings.
        EXPECT_EQ(bytesOf(text), c.text);
    }

    // The 11 bytes include a NUL, and the q behind it is still raised, so the conversion runs by
    // length. Digits, signs and capitals stay as they are.
    const string mixed("az09 +-AZ\0q", 11);
    EXPECT_EQ(bytesOf(mixed.toUpper()), std::string("AZ09 +-AZ\0Q", 11));
    EXPECT_EQ(bytesOf(mixed), std::string("az09 +-AZ\0q", 11));
}

// Counts that reach past the end are cut to what is left: replacing 99 characters from 4 in
// "abcdef" replaces "ef" and gives "abcdZ". A substr start past the end gives an empty string, and
// a replace at the size itself appends.
TEST(StringTest, SubstrAndReplaceStayWithinTheText)
{
    struct Case {
        const char *name;
        std::function<string()> make;
        std::string expected;
    };
    const string text("abcdef");
    const Case cases[] = {
        {"substr middle", [&] { return text.substr(1, 3); }, "bcd"},
        {"substr to the end", [&] { return text.substr(4); }, "ef"},
        {"substr -1 stops at NUL", [] { return string("ab\0cd", 5).substr(0); }, "ab"},
        {"substr past the end takes the rest", [&] { return text.substr(4, 10); }, "ef"},
        {"substr start past the end", [&] { return text.substr(9, 2); }, ""},
        {"replace middle",
         [&] {
             // Replace changes the string it is called on, so each of these rows works on a copy
             // and the shared text stays usable for the others.
             string s = text;
             return s.replace(1, 2, "XYZ");
         },
         "aXYZdef"},
        {"replace with nothing",
         [&] {
             string s = text;
             return s.replace(0, 6, "");
         },
         ""},
        {"replace at the end",
         [&] {
             string s = text;
             return s.replace(6, 0, string("!"));
         },
         "abcdef!"},
        {"replace past the end",
         [&] {
             string s = text;
             return s.replace(4, 99, "Z");
         },
         "abcdZ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesOf(c.make()), c.expected);
    }
    // Checked after all rows have run, so a replace that reached the original through a copy would
    // be caught here.
    EXPECT_EQ(bytesOf(text), "abcdef");
}

TEST(StringTest, ConcatenationTakesTextOnEitherSide)
{
    const string s("mid");
    EXPECT_EQ(bytesOf("<" + s), "<mid");
    EXPECT_EQ(bytesOf(s + ">"), "mid>");
    EXPECT_EQ(bytesOf(s + s), "midmid");
    // The left side ends in a NUL that belongs to its text. Joining by length keeps it and gives
    // three bytes; joining as C text would give "ab".
    EXPECT_EQ(bytesOf(string("a\0", 2) + string("b")), std::string("a\0b", 3));
}

TEST(StringTest, CopiesSharedAcrossThreadsAreReleasedOnce)
{
    const string shared("shared between workers");
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // The workers copy from one string held by reference, so it must outlive them, which the
        // joins below ensure. Each round makes and drops two copies on four threads at once. If
        // the copies' bookkeeping weren't thread-safe, the text could be freed while still in use,
        // and the final comparison reads it once more.
        workers.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                string copy(shared);
                string other;
                other = copy;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(bytesOf(shared), "shared between workers");
}

} // namespace
