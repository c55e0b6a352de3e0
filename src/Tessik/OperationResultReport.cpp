/*
 * Turns the result of a flash operation into log lines and one status for the caller. A success
 * returns at once. A failure is walked item by item and attribute by attribute, where failure
 * codes set the status and sense codes only add explanation. A refusal of the image, found on the
 * result itself or on one of its items, takes precedence over the status gathered from the codes.
 */
#include "src/Tessik/OperationResultReport.h"

#include "src/Tessik/EngineStatus.h"
#include "src/Tessik/FlashFailureTexts.h"
#include "src/Tessik/TessikFlash.h"

#include "core/Vocabulary.h"
#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "operations/flash/FlashVocabulary.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A device's decimal text, leading blanks and a sign allowed, up to the first non-digit. A mask
// written as its unsigned value ("2147483649") reads as the same 32 bits as its signed text.
std::int32_t codeOf(const std::string &text)
{
    // Parsed in 64 bits and then narrowed, so "2147483649" becomes 0x80000001, which is
    // -2147483647 as a signed value. Text without leading digits gives 0.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::strtoll(text.c_str(), nullptr, 10)));
}

void logSenseCode(int asc)
{
    for (const SenseCodeText &row : senseCodeTexts()) {
        if (row.asc == asc)
            util::log("      %s.", row.text);
    }
}

// Whether the status names the image as an argument that the flash refused before sending anything.
bool refusesImage(const Core::OperationReturn &status)
{
    // An invalid argument alone is not enough: it must be the buffer's address or size, the two
    // that describe the image.
    if (status.GetAttribute(ATTR_NAME_STATUS) != ATTR_VALUE_STATUS_ARGUMENT_INVALID)
        return false;
    const Common::string argument = status.GetAttribute(ATTR_NAME_ARGUMENT_NAME);
    return argument == ATTR_NAME_BUFFER_ADDRESS || argument == ATTR_NAME_BUFFER_SIZE;
}

// The plural text is used as a format and must hold exactly one %u; zero takes the plural as well.
std::string counted(std::uint32_t n, const char *one, const char *many)
{
    if (n == 1)
        return one;
    char text[48];
    std::snprintf(text, sizeof text, many, n);
    return text;
}

// An image that the flash refused is not a failure of the devices: nothing was sent, and the image
// is what cannot be used.
int refusedImage()
{
    util::log("   The ROM image was refused before anything was sent: it is not an image that these processors "
              "take.");
    // Besides logging, the refusal is recorded against the ROM file that the engine currently
    // holds.
    TessikFlash::noteUnusableImage(engine().getRomFile(),
                                   "it was refused before anything was sent: it is not an image that these processors "
                                   "take");
    return STATUS_NOT_USABLE;
}

} // namespace

int logFailureCode(std::int32_t code)
{
    util::log("   Internal Failure code 0x%x", static_cast<unsigned>(code));
    // Several bits may be set, and each matching row logs its line. Code 0 matches no row and
    // still counts as a failed flash.
    for (const FailureBitLine &row : failureBitLines()) {
        if ((static_cast<std::uint32_t>(code) & row.bit) != 0)
            util::log("%s", row.line);
    }
    // The sign is the top bit of the mask, so 0x80000001 is critical while 0x00000001 is an
    // ordinary failure.
    if (code >= 0)
        return STATUS_FLASH_FAILED;
    util::log("   critical error: SEP component failed to flash - replace");
    util::log("   possible data loss - power off, unplug all cables, and contact support");
    return STATUS_CRITICAL_FAILURE;
}

int reportOperationResult(const Core::OperationReturn &result, const char *label)
{
    if (result.IsSuccess()) {
        util::log("The %s operation succeeded.", label);
        return STATUS_NOTHING_FAILED;
    }
    int answer = STATUS_FLASH_FAILED;
    util::log("The %s operation failed:", label);
    // Without a list, the result's own status is the only place where a refusal can show.
    if (!result.HasAttribute(ATTR_NAME_OPERATION_RETURN_LIST)) {
        util::log("   No status information is available.");
        return refusesImage(result) ? refusedImage() : answer;
    }
    int shown = 0;
    bool refused = refusesImage(result);
    for (const Core::OperationReturn &item :
         result.GetAttributeValue(ATTR_NAME_OPERATION_RETURN_LIST).asOperationReturnList()) {
        refused = refused || refusesImage(item);
        for (auto it = item.BeginAttributes(); it != item.EndAttributes(); ++it) {
            ++shown;
            const std::string name = it->first.c_str();
            const std::string value = it->second.toString().c_str();
            util::log("   %s = %s", name.c_str(), Common::printable(value).c_str());
            if (name == ATTR_NAME_ADDITIONAL_STATUS) {
                const int failure = logFailureCode(codeOf(value));
                // Once critical, the answer stays critical, so the order of the items does not
                // matter.
                if (answer != STATUS_CRITICAL_FAILURE)
                    answer = failure;
            } else if (name == ATTR_NAME_SCSI_ASC) {
                logSenseCode(codeOf(value));
            }
        }
    }
    // Counts attributes and not items, so a list whose items are all empty also ends here.
    if (shown == 0)
        util::log("   No additional status information is available.");
    return refused ? refusedImage() : answer;
}

std::string durationText(std::uint32_t seconds)
{
    // Adding 1799 before dividing rounds exact halves down: 5400 seconds give "1 hour" and 5401
    // give "2 hours".
    if (seconds >= 3600)
        return counted((seconds + 1799) / 3600, "1 hour", "%u hours");
    if (seconds < 60)
        return counted(seconds, "1 second", "%u seconds");
    // Likewise 90 seconds give "1 minute" and 91 give "2 minutes". Just under an hour, 3599
    // seconds read "60 minutes".
    return counted((seconds + 29) / 60, "1 minute", "%u minutes");
}
