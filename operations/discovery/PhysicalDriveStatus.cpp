/*
 * Picks the status text of a physical drive from its identify reply. PublishIdentifiedStatus walks
 * a chain of cases in which the first match decides, so their order is their priority. Only the
 * erase case sends a command: it asks the controller for the erase words and may add an erase
 * status, pattern and percentage. The unusable case hands over to PublishFailedIdentifyStatus,
 * which also serves drives whose identify failed.
 */
#include "operations/discovery/PhysicalDriveStatus.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/DriveVocabulary.h"

#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "schema/ArrayController.h"

namespace Operations {

namespace {

constexpr uint8_t kUsable = 0x01;
constexpr uint8_t kSmartErrorReported = 55;
constexpr uint16_t kEraseStatePresent = 0x10;
constexpr uint16_t kWearOutTrip = 0x200;
constexpr uint16_t kExtendedInformation = 0x400;

struct EraseState {
    const char *status;
    const char *eraseStatus;
};

EraseState eraseStateOf(unsigned state)
{
    switch (state) {
    case 1:
        return {ATTR_VALUE_STATUS_QUEUED_FOR_ERASE, ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE};
    case 3:
        return {ATTR_VALUE_STATUS_ERASE_COMPLETED, ATTR_VALUE_ERASE_STATUS_COMPLETED};
    case 4:
        return {ATTR_VALUE_STATUS_ERASE_FAILED, ATTR_VALUE_ERASE_STATUS_FAILED};
    case 5:
        return {ATTR_VALUE_STATUS_ERASE_ABORTED, ATTR_VALUE_ERASE_STATUS_ABORTED};
    // States 0, 2, 6 and 7 have no case of their own and read as an erase in progress.
    default:
        return {ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, ATTR_VALUE_ERASE_STATUS_ERASING};
    }
}

const char *erasePattern(unsigned code)
{
    const char *const patterns[] = {ATTR_VALUE_ERASE_PATTERN_1, ATTR_VALUE_ERASE_PATTERN_2, ATTR_VALUE_ERASE_PATTERN_3,
                                    ATTR_VALUE_ERASE_PATTERN_4};
    // Codes count from 0, so 3 gives the fourth pattern. The three-bit field can also hold 4 to 7,
    // which lie outside the array and give the second pattern.
    return code < 4 ? patterns[code] : ATTR_VALUE_ERASE_PATTERN_2;
}

// A controller without per-drive erase words (at most 128 drives), or a drive beyond its array,
// shows as a failed progress read does: erasing, with nothing more known.
void publishEraseProgress(Core::Device &drive, BMICDevice &facet, uint16_t deviceNumber)
{
    AttributeWriter writer(drive);
    SenseControllerCommand<SenseDriveEraseProgressTrait> progress(0, 0);
    const bool answered = progress.execute(facet);
    const PhysicalDriveEraseStates words(facet, progress.payload());
    // This test must come before the word is indexed. A number equal to the count is already
    // outside: with a count of 256, drive 255 is the last to pass.
    if (!answered || deviceNumber >= words.BitCount()) {
        writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS);
        return;
    }
    const uint16_t word = words[deviceNumber];
    // The low three bits hold the state, bits 5 to 7 the pattern and bits 8 to 14 the percentage.
    // For example, 0x3222 is state 2, pattern code 1 (the second pattern) and 50 percent.
    const unsigned state = word & 0x07;
    const EraseState texts = eraseStateOf(state);
    writer.text(ATTR_NAME_STATUS, texts.status);
    writer.text(ATTR_NAME_ERASE_STATUS, texts.eraseStatus);
    // Pattern and percentage are published for states 1 and 2 only. States 0, 6 and 7 also show as
    // erasing but stop here.
    if (state != 1 && state != 2)
        return;
    writer.text(ATTR_NAME_ERASE_PATTERN, erasePattern((word >> 5) & 0x07));
    writer.number(ATTR_NAME_ERASE_PERCENT_COMPLETE, (word >> 8) & 0x7F);
}

// Needs bits 0 and 2 together with at least one of bits 1 and 3: 0x07 and 0x0D predict a failure,
// 0x05 and 0x0B do not.
bool predictsFailure(uint8_t flags)
{
    return (flags & 0x01) != 0 && (flags & 0x04) != 0 && (flags & (0x02 | 0x08)) != 0;
}

} // namespace

void PublishFailedIdentifyStatus(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply)
{
    AttributeWriter(drive).text(ATTR_NAME_STATUS, reply.bLastFailureReason == kSmartErrorReported
                                                      ? ATTR_VALUE_STATUS_FAILED_DUE_TO_PSA
                                                      : ATTR_VALUE_STATUS_FAILED);
}

void PublishIdentifiedStatus(Core::Device &drive, BMICDevice &facet, uint16_t deviceNumber,
                             const _PHYSICAL_DRIVE_STATUS &reply, uint64_t blocks)
{
    AttributeWriter writer(drive);
    const uint16_t extra = reply.wExtraDeviceFlags;
    // Comes first, so a drive whose usable bit is clear gets a failure text even if later cases
    // would match too.
    if ((reply.bDeviceFlags & kUsable) == 0) {
        PublishFailedIdentifyStatus(drive, reply);
    } else if ((extra & kWearOutTrip) != 0 && (extra & kExtendedInformation) != 0) {
        // Both bits must be set: 0x600 gets here, while 0x200 alone goes on to the later cases.
        writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
    } else if (reply.bQEVSupport != 0) {
        writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_NOT_SUPPORTED);
        writer.text(ATTR_NAME_QEV_SUPPORT, Schema::ArrayController::DecodeQevSupport(reply.bQEVSupport));
    } else if (drive.HasPrivateAttributeValue(ATTR_NAME_TRANSIENT_DATA_DRIVE, ATTR_VALUE_TRANSIENT_DATA_DRIVE_TRUE)) {
        writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_TRANSIENT_DATA_DRIVE);
    } else if ((extra & kEraseStatePresent) != 0) {
        // Ranks above the predicted failure, so a drive being erased shows its erase state even
        // when its flags predict a failure.
        publishEraseProgress(drive, facet, deviceNumber);
    } else if (predictsFailure(reply.bMoreDeviceFlags)) {
        writer.text(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
    } else {
        // The size is looked at only here, so zero blocks shows only on a drive that no earlier
        // case claimed.
        writer.text(ATTR_NAME_STATUS, blocks == 0 ? ATTR_VALUE_STATUS_SIZE_NOT_VALID : ATTR_VALUE_STATUS_OK);
    }
}

} // namespace Operations
