#pragma once

#include "transport/FixedFormatSense.h"

#include <cstdint>
#include <string>

// The outcome of a command's last execution: whether the device-information library took the
// request, its status when it did not, and the command status, SCSI status and sense codes when it
// did. The outcome reads as one status text from two process-wide tables (status tuples with
// wildcards, and library errors), each starting with built-in rows that registrations extend.
class SCSIStatus {
public:
    SCSIStatus() = default;
    virtual ~SCSIStatus() = default;

    uint32_t getLowLevelStatus() const { return lowLevelStatus_; }
    uint16_t getCommandStatus() const { return commandStatus_; }
    uint8_t getScsiStatus() const { return scsiStatus_; }
    uint8_t getSenseKey() const { return senseKey_; }
    uint8_t getASC() const { return asc_; }
    uint8_t getASCQ() const { return ascq_; }

    // True when the request never reached the device, or when a status row matches the outcome.
    bool hasStatusName() const;
    // The text of the first matching row; "ATTR_VALUE_STATUS_FAILURE" for a reached outcome that no
    // row names, "ATTR_VALUE_STATUS_COMMUNICATION_ERROR" for a library error that no row names.
    const char *getStatusName() const;

    // The outcome in words for a log or a report: the library's status, the SCSI status with its
    // sense codes, or the command status.
    std::string describe() const;

    // Command status 0xFFFF matches any command status, and so does 0x00FF, which is how the
    // registrations of the flash and write operations mean it; 0xFF in a byte matches any byte.
    // A row with the same five values as an earlier one replaces it and goes to the end.
    static void addStatusRow(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey, uint8_t asc, uint8_t ascq,
                             const char *text);
    static void addErrorRow(uint32_t libraryStatus, const char *text);
    // Tests only, never the product: the tables back to their built-in rows.
    static void restoreBuiltInRowsForTests();

protected:
    // Reached, everything else 0: the state every execution starts from.
    void clearOutcome();
    // The library refused the request with this status.
    void setLibraryError(uint32_t libraryStatus);
    // The device answered with a command status or SCSI status other than 0.
    void setDeviceOutcome(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey, uint8_t asc, uint8_t ascq);

    // Takes a finished request's outcome into this status and gives the command's result.
    // issued: the last result of the command's own issue. A buffer underrun on a request that
    // sends data (dataOutDirection) counts as success: the device took what it needed.
    template <class Request>
    bool conclude(const Request &request, bool issued, uint32_t dataOutDirection);

private:
    bool reached_ = true;
    uint32_t lowLevelStatus_ = 0;
    uint16_t commandStatus_ = 0;
    uint8_t scsiStatus_ = 0;
    uint8_t senseKey_ = 0;
    uint8_t asc_ = 0;
    uint8_t ascq_ = 0;
};

template <class Request>
bool SCSIStatus::conclude(const Request &request, bool issued, uint32_t dataOutDirection)
{
    constexpr uint32_t kBufferUnderrun = 0x8000000C;
    if (request.direction == dataOutDirection && request.libraryStatus == kBufferUnderrun)
        return true;
    if (request.libraryStatus != 0) {
        setLibraryError(request.libraryStatus);
        return false;
    }
    if (request.commandStatus == 0 && request.scsiStatus == 0)
        return issued;
    const FixedFormatSense sense = FixedFormatSense::of(request);
    setDeviceOutcome(request.commandStatus, request.scsiStatus, sense.senseKey, sense.asc, sense.ascq);
    return request.commandStatus == 2 || request.commandStatus == 3;
}
