/*
 * Describes where the monitoring counters lie in the SENSE MNP STATISTICS reply, as rows of
 * attribute name, byte offset and width taken from the payload struct. Code that reads the reply
 * can walk the rows in one loop instead of naming the fields. The rows follow the order of
 * publication, which is not the order of the fields in the reply.
 */
#include "operations/discovery/MNPStatisticRows.h"

#include "operations/common/DriveVocabulary.h"

#include "commands/payloads/SenseMnpStatistics.h"

namespace Operations {

// Offset and width come from the same field, so a row cannot pair one field's offset with
// another's width.
#define KIVA_MNP_ROW(name, field)                                                                                      \
    {                                                                                                                  \
        name, offsetof(_SENSE_MNP_STATISTICS, field), sizeof(_SENSE_MNP_STATISTICS::field)                             \
    }

// Stands apart from the table so that a loop over the counters can apply the all-ones test to each
// row without an exception.
const MNPStatisticRow kMNPServiceTimeRow = KIVA_MNP_ROW(ATTR_NAME_MNP_SERVICE_HOURS, dwReferenceTime);

// The header repeats the size, so adding a row means changing both. Too few rows would still
// compile and leave zeroed ones with a null name at the end.
const MNPStatisticRow kMNPCounterRows[22] = {
    KIVA_MNP_ROW(ATTR_NAME_MNP_SECTORS_READ, qwSectorsRead),
    KIVA_MNP_ROW(ATTR_NAME_MNP_SECTORS_WRITTEN, qwSectorsWritten),
    KIVA_MNP_ROW(ATTR_NAME_MNP_HARD_READ_ERRORS, dwReadErrorsHard),
    KIVA_MNP_ROW(ATTR_NAME_MNP_RETRY_RECOVERED_READ_ERRORS, dwReadErrorsRetryRecovered),
    KIVA_MNP_ROW(ATTR_NAME_MNP_ECC_RECOVERED_READ_ERRORS, qwReadErrorsECCCorrected),
    KIVA_MNP_ROW(ATTR_NAME_MNP_HARD_WRITE_ERRORS, dwWriteErrorsHard),
    KIVA_MNP_ROW(ATTR_NAME_MNP_RETRY_RECOVERED_WRITE_ERRORS, dwWriteErrorsRetryRecovered),
    KIVA_MNP_ROW(ATTR_NAME_MNP_SEEK_COUNT, qwSeekCount),
    KIVA_MNP_ROW(ATTR_NAME_MNP_SEEK_ERRORS, qwSeekErrors),
    KIVA_MNP_ROW(ATTR_NAME_MNP_HOT_PLUG_COUNT, dwHotPlugCount),
    KIVA_MNP_ROW(ATTR_NAME_MNP_FAILED_READ_RECOVERS, wRecoversFailedRead),
    KIVA_MNP_ROW(ATTR_NAME_MNP_SCSI_BUS_FAULTS, dwBusFaults),
    KIVA_MNP_ROW(ATTR_NAME_MNP_DRQ_TIME_OUTS, wDRQTimeOuts),
    KIVA_MNP_ROW(ATTR_NAME_MNP_OTHER_TIME_OUTS, wOtherTimeOuts),
    KIVA_MNP_ROW(ATTR_NAME_MNP_SPIN_UP_ERRORS, wSpinRetries),
    KIVA_MNP_ROW(ATTR_NAME_MNP_FORMAT_ERRORS, wFormatErrors),
    KIVA_MNP_ROW(ATTR_NAME_MNP_NOT_READY_ERRORS, dwNotReadyFailures),
    KIVA_MNP_ROW(ATTR_NAME_MNP_FAILED_WRITE_RECOVERS, wRecoversFailedWrite),
    KIVA_MNP_ROW(ATTR_NAME_MNP_ABORTED_COMMANDS, wAbortedCommandFailures),
    KIVA_MNP_ROW(ATTR_NAME_MNP_HARDWARE_ERRORS, wHardwareErrors),
    KIVA_MNP_ROW(ATTR_NAME_MNP_MEDIA_FAILURES, wMediaFailures),
    KIVA_MNP_ROW(ATTR_NAME_MNP_BAD_TARGET_ERRORS, wBadTargetCount),
};

#undef KIVA_MNP_ROW

// These pin four offsets at compile time: a change of packing, or an inserted field that moves one
// of them, stops the build instead of letting rows read the wrong bytes.
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwReferenceTime) == 68);
static_assert(offsetof(_SENSE_MNP_STATISTICS, dwHotPlugCount) == 182);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wBadTargetCount) == 206);
static_assert(offsetof(_SENSE_MNP_STATISTICS, wRecoversFailedRead) == 158);

} // namespace Operations
