/*
 * Appends version blocks to files and reads them back from the end. stamp writes the block, its
 * length and the tag; readInfo checks the tag first, then the length, then loads the block, and
 * queryFixed and queryString parse those bytes. Writer and parsers share one fixed layout: four
 * version words, a string count, then pairs of name and text, so a change to one side needs the
 * same change to the other.
 */
#include "platform/version/VersionControl.h"
#include "platform/version/VersionResource.h"

#include "foundation/Utf.h"
#include "platform/files/WindowsPath.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace version {

namespace {

constexpr std::array<char, 8> trailerTag = {'K', 'I', 'V', 'A', 'V', 'E', 'R', 'S'};
// 12 bytes: the block's length as a 4-byte word, then the 8-byte tag.
constexpr std::size_t trailerLength = 4 + trailerTag.size();
// A version block is a few hundred bytes; anything far larger is not one.
constexpr std::uint32_t largestBlock = 64 * 1024;
constexpr std::u16string_view stringPrefix = u"\\StringFileInfo\\040904B0\\";

// Empty when the path is not well-formed text: it names no file.
std::string nativeOf(std::u16string_view path)
{
    const std::optional<std::string> narrow = util::exactU16toU8(path);
    return narrow ? files::nativePath(*narrow) : std::string();
}

std::uint32_t readWord(const std::uint8_t *bytes)
{
    // The lowest byte comes first: 01 02 00 00 gives 0x0201. The top byte is widened to unsigned
    // before its shift, since as a promoted int it could reach the sign bit.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
}

void appendWord(std::vector<std::uint8_t> &bytes, std::uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

void appendText(std::vector<std::uint8_t> &bytes, std::u16string_view text)
{
    // The prefix counts UTF-16 units, not bytes: "AB" is stored as 2 and takes 4 + 4 bytes.
    appendWord(bytes, static_cast<std::uint32_t>(text.size()));
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
}

// Reads the block bounded by its own length; every read is checked against what is left.
class BlockReader {
public:
    explicit BlockReader(const std::vector<std::uint8_t> &block) : block_(block) {}

    bool word(std::uint32_t &value)
    {
        // offset_ never passes the block's size, so the subtraction cannot wrap.
        if (block_.size() - offset_ < 4)
            return false;
        value = readWord(block_.data() + offset_);
        offset_ += 4;
        return true;
    }

    bool text(std::u16string &value)
    {
        std::uint32_t units = 0;
        // Halving what is left, rather than doubling units, keeps a huge count from overflowing
        // the test.
        if (!word(units) || (block_.size() - offset_) / 2 < units)
            return false;
        value.clear();
        for (std::uint32_t i = 0; i < units; ++i, offset_ += 2)
            value.push_back(static_cast<char16_t>(block_[offset_] | (block_[offset_ + 1] << 8)));
        return true;
    }

private:
    // A reference, so the block must outlive the reader.
    const std::vector<std::uint8_t> &block_;
    std::size_t offset_ = 0;
};

} // namespace

std::uint32_t infoSize(std::u16string_view path)
{
    std::vector<std::uint8_t> block;
    return readInfo(path, block) ? static_cast<std::uint32_t>(block.size()) : 0;
}

bool readInfo(std::u16string_view path, std::vector<std::uint8_t> &block)
{
    const std::string native = nativeOf(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error))
        return false;
    std::ifstream in(native, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < static_cast<std::streamoff>(trailerLength))
        return false;
    std::array<std::uint8_t, trailerLength> trailer{};
    in.seekg(size - static_cast<std::streamoff>(trailerLength));
    if (!in.read(reinterpret_cast<char *>(trailer.data()), trailer.size()) ||
        std::memcmp(trailer.data() + 4, trailerTag.data(), trailerTag.size()) != 0)
        return false;
    const std::uint32_t length = readWord(trailer.data());
    // The block must fit in front of the trailer: a 100-byte file leaves 88 bytes, so a length of
    // 89 is refused. Testing before the resize keeps a wrong length from allocating memory.
    if (length == 0 || length > largestBlock || length > size - static_cast<std::streamoff>(trailerLength))
        return false;
    block.resize(length);
    in.seekg(size - static_cast<std::streamoff>(trailerLength) - length);
    return static_cast<bool>(in.read(reinterpret_cast<char *>(block.data()), length));
}

bool queryFixed(const std::vector<std::uint8_t> &block, FixedVersion &fixed)
{
    BlockReader reader(block);
    return reader.word(fixed.fileMS) && reader.word(fixed.fileLS) && reader.word(fixed.productMS) &&
           reader.word(fixed.productLS);
}

bool queryString(const std::vector<std::uint8_t> &block, std::u16string_view name, std::u16string &value)
{
    BlockReader reader(block);
    std::uint32_t word = 0;
    // The four version words come before the string count.
    for (int skipped = 0; skipped < 4; ++skipped)
        if (!reader.word(word))
            return false;
    std::uint32_t count = 0;
    if (!reader.word(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::u16string key;
        std::u16string text;
        if (!reader.text(key) || !reader.text(text))
            return false;
        // Names must match exactly, prefix included, and the first of two equal names wins.
        if (key == name) {
            value = text;
            return true;
        }
    }
    return false;
}

namespace control {

bool stamp(std::u16string_view path, const FixedVersion &fixed,
           const std::vector<std::pair<std::u16string, std::u16string>> &strings)
{
    std::vector<std::uint8_t> block;
    for (std::uint32_t word : {fixed.fileMS, fixed.fileLS, fixed.productMS, fixed.productLS})
        appendWord(block, word);
    appendWord(block, static_cast<std::uint32_t>(strings.size()));
    for (const auto &[name, text] : strings) {
        appendText(block, std::u16string(stringPrefix) + name);
        appendText(block, text);
    }
    // The size is taken before the word is appended, so the length covers neither itself nor the
    // tag. With no strings it is 4 * 4 + 4 = 20, and 32 bytes go to the file.
    appendWord(block, static_cast<std::uint32_t>(block.size()));
    block.insert(block.end(), trailerTag.begin(), trailerTag.end());
    // Appending keeps the file's contents; after a second stamp the newer block is at the end and
    // is the one read.
    std::ofstream out(nativeOf(path), std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char *>(block.data()), static_cast<std::streamsize>(block.size()));
    return static_cast<bool>(out);
}

} // namespace control

} // namespace version
