/*
 * Checks file listing, existence and free space for Windows-style paths mapped onto a temporary
 * folder, where the subfolder C stands for drive C:. Each test makes its own drive root and fills
 * it through ordinary file system calls before querying it.
 */
#include "platform/files/FileQueries.h"
#include "platform/files/FilesControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(FileQueries, ListsFilesByPatternWithoutRegardToCase)
{
    files::control::TemporaryDriveRoot drives;
    const std::filesystem::path folder = std::filesystem::path(drives.path()) / "C" / "pkg";
    // This is a folder whose name fits zv*.xml; its absence from the expected lists shows that
    // folders are left out.
    std::filesystem::create_directories(folder / "zvfolder.xml");
    for (const char *name : {"zvb.xml", "ZVA.XML", "zv.xml", "azv.xml", "zvc.xml.bak", "install.xml"})
        std::ofstream(folder / name) << "x";

    struct Case {
        const char *pattern;
        std::vector<std::string> names;
    };
    // Names come back in byte order, so ZVA.XML precedes zv.xml. A pattern must fit the whole
    // name: zv*.xml takes neither azv.xml nor zvc.xml.bak.
    const Case cases[] = {
        {"zv*.xml", {"ZVA.XML", "zv.xml", "zvb.xml"}},
        {"INSTALL.XML", {"install.xml"}},
        {"*", {"ZVA.XML", "azv.xml", "install.xml", "zv.xml", "zvb.xml", "zvc.xml.bak"}},
        {"none*", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(files::listFiles("C:\\pkg", c.pattern), c.names);
    }
    EXPECT_TRUE(files::listFiles("C:\\missing", "*").empty());
}

TEST(FileQueries, AnswersExistenceAndFreeSpaceOnTheMappedDrive)
{
    files::control::TemporaryDriveRoot drives;
    std::filesystem::create_directories(std::filesystem::path(drives.path()) / "C" / "dir");
    std::ofstream(std::filesystem::path(drives.path()) / "C" / "dir" / "f.txt") << "x";
    EXPECT_TRUE(files::isExistingFile("C:\\dir\\f.txt"));
    // A small drive letter and forward slashes reach the same file.
    EXPECT_TRUE(files::isExistingFile("c:/dir/f.txt"));
    EXPECT_FALSE(files::isExistingFile("C:\\dir"));
    EXPECT_FALSE(files::isExistingFile("C:\\dir\\g.txt"));
    EXPECT_TRUE(files::freeBytes("C:\\").has_value());
    EXPECT_FALSE(files::freeBytes("C:\\no\\such\\folder").has_value());
}

} // namespace
