/*
 * Keeps a snapshot of each processor's identity and later matches the snapshots against a freshly
 * discovered device list. Both queries over the list go through the same lookup, so they agree on
 * which processors count as found. The snapshots hold plain text and no device handles, so they
 * can still be compared and named after the devices have been enumerated again. Product ids are
 * trimmed both when stored and when compared.
 */
#include "src/Tessik/FlashedProcessors.h"

#include "src/Tessik/TessikFlash.h"
#include "src/Tessik/VersionNumber.h"

#include "core/Vocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "schema/Vocabulary.h"

#include <algorithm>

namespace {

std::string text(const Core::DevicePtr &device, const char *name)
{
    return TessikFlash::getAttributeText(device, name, "");
}

// The processor as it answers now: by its WWID, else at its unique id as the same product.
Core::DevicePtr foundAgain(const FlashedProcessors::Processor &flashed, const Core::DeviceList &seps)
{
    // An empty WWID must match nothing here: otherwise a processor recorded without one would pair
    // with the first device that also has none. The whole list is searched by WWID before any
    // place is considered, so a processor that moved wins over one now sitting at its old id.
    const auto byWwid = std::find_if(seps.begin(), seps.end(), [&](const Core::DevicePtr &sep) {
        return !flashed.wwid.empty() && text(sep, ATTR_NAME_WWID) == flashed.wwid;
    });
    if (byWwid != seps.end())
        return *byWwid;
    // Reached also when a WWID was recorded but no device carries it now. The product must agree
    // as well, so another product that took over the unique id is not mistaken for this processor.
    const auto byPlace = std::find_if(seps.begin(), seps.end(), [&](const Core::DevicePtr &sep) {
        return sep->GetUniqueId().c_str() == flashed.uniqueId &&
               TessikFlash::trimSpaces(text(sep, ATTR_NAME_PRODUCT_ID)) == flashed.productId;
    });
    return byPlace != seps.end() ? *byPlace : Core::DevicePtr();
}

} // namespace

FlashedProcessors::Processor FlashedProcessors::of(const Core::DevicePtr &sep)
{
    Processor processor;
    processor.uniqueId = sep->GetUniqueId().c_str();
    processor.wwid = text(sep, ATTR_NAME_WWID);
    processor.productId = TessikFlash::trimSpaces(text(sep, ATTR_NAME_PRODUCT_ID));
    processor.port = text(sep, ATTR_NAME_ACTIVE_PATH_PORT);
    processor.box = text(sep, ATTR_NAME_ACTIVE_PATH_BOX);
    // Port and box are replaced together, so that the pair comes from one source and never mixes
    // an active path's box with a plain port.
    if (processor.port.empty()) {
        processor.port = text(sep, ATTR_NAME_PORT);
        processor.box = text(sep, ATTR_NAME_BOX);
    }
    return processor;
}

std::string FlashedProcessors::name(const Processor &processor)
{
    const std::string wwid = processor.wwid.empty() ? "" : " with WWID " + processor.wwid;
    // Without a port the unique id stands in for the place: with no WWID either, the text reads
    // "The Qev26 processor (ID)", ID being the unique id.
    const std::string place = processor.port.empty() ? "(" + processor.uniqueId + ")"
                                                     : "(port " + processor.port + ", box " + processor.box + ")";
    return "The " + processor.productId + " processor" + wwid + " " + place;
}

std::string FlashedProcessors::firstOf(const std::vector<std::string> &lines, const std::string &where)
{
    // No lines give an empty text and a single line is returned as it is. Three lines give the
    // first one followed by "(and 2 more: see ...)".
    if (lines.size() <= 1)
        return lines.empty() ? std::string() : lines.front();
    return lines.front() + " (and " + std::to_string(lines.size() - 1) + " more: see " + where + ")";
}

std::vector<FlashedProcessors::Processor> FlashedProcessors::missingFrom(const Core::DeviceList &seps) const
{
    std::vector<Processor> missing;
    for (const Processor &processor : processors_)
        if (foundAgain(processor, seps).get() == nullptr)
            missing.push_back(processor);
    return missing;
}

std::vector<std::string> FlashedProcessors::answeringOtherwise(const Core::DeviceList &seps,
                                                               const std::string &offered) const
{
    std::vector<std::string> lines;
    for (const Processor &flashed : processors_) {
        const Core::DevicePtr now = foundAgain(flashed, seps);
        const std::string named = name(flashed) + " that this run flashed";
        // The null device has to be dealt with before its attributes are read below.
        if (now.get() == nullptr) {
            lines.push_back(named + " was not found after its reset");
            continue;
        }
        const std::string product = TessikFlash::trimSpaces(text(now, ATTR_NAME_PRODUCT_ID));
        const std::string revision = text(now, ATTR_NAME_FIRMWARE_REVISION);
        // Only a match by WWID can get here with another product, since the match by place
        // requires the same one. The product is checked first, so such a processor gets one line
        // whatever its revision. Revisions are compared as parsed versions, not as text.
        if (product != flashed.productId)
            lines.push_back(named + " answers as " + product + " at " + revision +
                            " after its reset; the offered image is " + flashed.productId + " version " + offered);
        else if (!versionsEqual(parseVersion(revision), parseVersion(offered)))
            lines.push_back(named + " runs " + revision + " after its reset, not the offered version " + offered);
    }
    return lines;
}
