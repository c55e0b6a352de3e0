/*
 * Builds enclosure-services replies as byte vectors from a SEP's or expander's model. The two
 * diagnostic pages start with room for their header, grow by one descriptor after another, and go
 * through closePage last, since the length field comes from the final size. The two READ BUFFER
 * replies have a fixed size instead, with unused bytes left at 0. Nothing here cuts a reply to an
 * allocation length.
 */
#include "platform/ostrel/EnclosurePages.h"

#include "platform/ostrel/PayloadFields.h"

#include <algorithm>

namespace OstrelSim::EnclosurePages {
namespace {

using PayloadFields::putBigEndian;

constexpr uint8_t kConfigurationPage = 0x01;
constexpr uint8_t kElementDescriptorPage = 0x07;
constexpr uint32_t kGenerationCode = 1;
constexpr std::size_t kPageHeader = 8;
constexpr std::size_t kEnclosureDescriptorLength = 36; // bytes 12-47: id, vendor, product, revision
constexpr std::size_t kVersionDescriptors = 20;
constexpr uint8_t kVersionDescriptorMark = 0x10;

// Fills a fixed-width field: longer text is cut and shorter text padded with spaces, so "ABC" in 8
// bytes is followed by five spaces. The page must already reach to at + width.
void putText(std::vector<uint8_t> &page, std::size_t at, const std::string &text, std::size_t width)
{
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    std::copy(padded.begin(), padded.end(), page.begin() + static_cast<std::ptrdiff_t>(at));
}

// The length field leaves out the page's first four bytes. A configuration page with two element
// types has 48 + 2 * 4 = 56 bytes and says 52. Anything appended after this call would not be
// counted.
void closePage(std::vector<uint8_t> &page, uint8_t code)
{
    page[0] = code;
    putBigEndian(page.data() + 2, static_cast<uint32_t>(page.size() - 4), 2);
    putBigEndian(page.data() + 4, kGenerationCode, 4);
}

// Four header bytes, with the length in bytes 2-3, then the text padded with zeros: "Fan" at
// length 5 gives 00 00 00 05, the three letters and 00 00.
void appendDescriptor(std::vector<uint8_t> &page, const std::string &text, std::size_t length)
{
    std::vector<uint8_t> descriptor(4 + length);
    putBigEndian(descriptor.data() + 2, static_cast<uint32_t>(length), 2);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), length)),
              descriptor.begin() + 4);
    page.insert(page.end(), descriptor.begin(), descriptor.end());
}

} // namespace

std::vector<uint8_t> configuration(const TargetModel &sep, const std::string &revision)
{
    std::vector<uint8_t> page(kPageHeader + 4 + kEnclosureDescriptorLength);
    page[10] = static_cast<uint8_t>(sep.elementTypes.size());
    page[11] = kEnclosureDescriptorLength;
    std::copy(sep.wwid.begin(), sep.wwid.end(), page.begin() + 12);
    putText(page, 20, sep.vendorId, 8);
    putText(page, 28, sep.productId, 16);
    putText(page, 44, revision, 4);
    // The two zeros place the type in the primary subenclosure and say that no type descriptor
    // text follows.
    for (const ElementType &type : sep.elementTypes) {
        page.insert(page.end(), {type.type, type.count, 0, 0});
    }
    closePage(page, kConfigurationPage);
    return page;
}

std::vector<uint8_t> elementDescriptors(const TargetModel &sep)
{
    std::vector<uint8_t> page(kPageHeader);
    for (const ElementType &type : sep.elementTypes) {
        appendDescriptor(page, type.overall, type.overall.size());
        // Every element descriptor of a type has the length of the longest, as readers assume.
        std::size_t length = 0;
        for (const std::string &text : type.elements)
            length = std::max(length, text.size());
        // The loop runs to type.count, the number the configuration page announces, not to the
        // number of texts. With a count of 4 and two texts, the last two descriptors are
        // zero-filled at the common length, so later types keep their place.
        for (std::size_t i = 0; i < type.count; ++i) {
            appendDescriptor(page, i < type.elements.size() ? type.elements[i] : std::string(), length);
        }
    }
    closePage(page, kElementDescriptorPage);
    return page;
}

std::vector<uint8_t> subcomponentVersions(const TargetModel &sep, const std::string &revision)
{
    // The running firmware goes first as kind 0, so the limit of 20 descriptors can cut off
    // subcomponents but not the SEP's own version.
    std::vector<Subcomponent> versions{{0, revision}};
    versions.insert(versions.end(), sep.subcomponents.begin(), sep.subcomponents.end());
    std::vector<uint8_t> reply(4 + 8 * kVersionDescriptors);
    std::size_t count = std::min(versions.size(), kVersionDescriptors);
    // The length covers only the descriptors in use: three versions say 24, while the reply stays
    // 4 + 8 * 20 = 164 bytes long.
    putBigEndian(reply.data() + 2, static_cast<uint32_t>(8 * count), 2);
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t *descriptor = reply.data() + 4 + 8 * i;
        descriptor[0] = kVersionDescriptorMark;
        descriptor[2] = versions[i].kind;
        std::copy_n(versions[i].version.begin(), std::min<std::size_t>(versions[i].version.size(), 4), descriptor + 4);
    }
    return reply;
}

std::vector<uint8_t> expanderRevision(const TargetModel &expander)
{
    std::vector<uint8_t> reply(24);
    putBigEndian(reply.data() + 20, expander.asicRevision, 4);
    return reply;
}

} // namespace OstrelSim::EnclosurePages
