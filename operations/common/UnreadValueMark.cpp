/*
 * Keeps the marks of failed reads in one private attribute per device. Each change loads the text
 * into a list, edits the list and writes it all back; the searches below a device parse the same
 * text. Nothing here locks the device between load and store, so two changes to one device must
 * not overlap.
 */
#include "operations/common/UnreadValueMark.h"

#include "operations/common/Vocabulary.h"

#include "core/DeviceFinder.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace Operations {
namespace {

// The marks are kept as one text, a read per line.
std::vector<std::string> readsOf(const Core::Device &device)
{
    std::vector<std::string> reads;
    if (!device.HasPrivateAttribute(ATTR_NAME_UNREAD_VALUE))
        return reads;
    // Lines are split at newlines, so a read's name must not contain one: it would come back as
    // two marks.
    std::istringstream lines(device.GetPrivateAttribute(ATTR_NAME_UNREAD_VALUE).toString().c_str());
    for (std::string line; std::getline(lines, line);)
        reads.push_back(line);
    return reads;
}

void store(Core::Device &device, const std::vector<std::string> &reads)
{
    // The attribute is removed rather than left as empty text, so a device without marks carries
    // no trace of them.
    if (reads.empty()) {
        device.RemovePrivateAttribute(ATTR_NAME_UNREAD_VALUE);
        return;
    }
    std::string text;
    for (const std::string &read : reads)
        text += read + "\n";
    device.SetPrivateAttribute(
        Core::PrivateAttribute(ATTR_NAME_UNREAD_VALUE, Common::Any(Common::string(text.c_str()))));
}

} // namespace

void UnreadValueMark::Set(Core::Device &device, const Common::string &read)
{
    std::vector<std::string> reads = readsOf(device);
    // Setting a mark twice keeps one entry, in its first position, so repeated failures do not
    // lengthen the text.
    if (std::find(reads.begin(), reads.end(), read.c_str()) == reads.end())
        reads.emplace_back(read.c_str());
    store(device, reads);
}

void UnreadValueMark::Clear(Core::Device &device, const Common::string &read)
{
    std::vector<std::string> reads = readsOf(device);
    std::erase(reads, std::string(read.c_str()));
    store(device, reads);
}

// With read "array" and number 3, an old "array 2" goes and "array 3" is added on failure.
void UnreadValueMark::RecordNumbered(Core::Device &device, const char *read, unsigned number, bool failed)
{
    const std::string prefix = std::string(read) + " ";
    std::vector<std::string> reads = readsOf(device);
    // Only digits may follow the prefix, so a mark that merely begins with the same words, such as
    // "array 2 cache", stays.
    std::erase_if(reads, [&prefix](const std::string &each) {
        return each.size() > prefix.size() && each.starts_with(prefix) &&
               std::all_of(each.begin() + static_cast<std::ptrdiff_t>(prefix.size()), each.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    });
    if (failed)
        reads.push_back(prefix + std::to_string(number));
    store(device, reads);
}

void UnreadValueMark::Record(Core::Device &device, const Common::string &read, bool failed)
{
    if (failed)
        Set(device, read);
    else
        Clear(device, read);
}

// Compares the full name, so a numbered mark is found only with its number.
Core::DevicePtr UnreadValueMark::FoundBelow(const Core::DevicePtr &device, const Common::string &read)
{
    if (device.get() == nullptr)
        return Core::DevicePtr();
    Core::DeviceList below;
    Core::DeviceFinder(device).FindAll(below, Core::DeviceFinder::SCOPE_DESCENDANTS);
    for (const Core::DevicePtr &each : below) {
        const std::vector<std::string> reads = readsOf(*each);
        if (std::find(reads.begin(), reads.end(), read.c_str()) != reads.end())
            return each;
    }
    return Core::DevicePtr();
}

UnreadValueMark::Found UnreadValueMark::FirstBelow(const Core::DevicePtr &device)
{
    if (device.get() == nullptr)
        return Found();
    Core::DeviceList below;
    Core::DeviceFinder(device).FindAll(below, Core::DeviceFinder::SCOPE_DESCENDANTS);
    for (const Core::DevicePtr &each : below) {
        const std::vector<std::string> reads = readsOf(*each);
        // Marks are appended as they are set, so the front one is the oldest still standing on
        // that device.
        if (!reads.empty())
            return {Common::string(reads.front().c_str()), each};
    }
    return Found();
}

} // namespace Operations
