/*
 * Keeps a command's last outcome and turns it into a status text. An outcome that reached the
 * device is looked up in a table of tuples with wildcards, a library error in a table keyed by one
 * number; both tables are shared by the whole process, each behind its own lock. An execution has
 * to begin with clearOutcome, because the setters that follow fill only their own fields. Lookup
 * takes the first matching row, so the order of registration matters.
 */
#include "transport/SCSIStatus.h"

#include "core/Vocabulary.h"
#include "foundation/List.h"

#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <optional>

namespace {

constexpr uint16_t kAnyCommandStatus = 0xFFFF;
// The registrations of the flash and write operations give 0x00FF where they mean "any command
// status"; taken literally their rows would only match a command status of 255, which no device
// reports with a CHECK CONDITION.
constexpr uint16_t kRegisteredAnyCommandStatus = 0x00FF;
// This is the wildcard for byte columns, so a row can't ask for the literal value 0xFF.
constexpr uint8_t kAny = 0xFF;

struct TupleRow {
    uint16_t commandStatus;
    uint8_t scsiStatus;
    uint8_t senseKey;
    uint8_t asc;
    uint8_t ascq;
    // Kept as a pointer, not a copy, so a registered text must stay valid as long as the row can
    // be found.
    const char *text;

    // Compares keys literally, wildcards included, so 0xFFFF and 0x00FF make two different rows
    // although both match any command status.
    bool sameKey(const TupleRow &other) const
    {
        return commandStatus == other.commandStatus && scsiStatus == other.scsiStatus && senseKey == other.senseKey &&
               asc == other.asc && ascq == other.ascq;
    }
};

struct ErrorRow {
    uint32_t libraryStatus;
    const char *text;

    bool sameKey(const ErrorRow &other) const { return libraryStatus == other.libraryStatus; }
};

bool byteMatches(uint8_t row, uint8_t value)
{
    return row == kAny || row == value;
}

bool commandStatusMatches(uint16_t row, uint16_t value)
{
    return row == kAnyCommandStatus || row == kRegisteredAnyCommandStatus || row == value;
}

// Rows are registered on the host's thread and read by flash workers; the lock keeps a late
// registration from tearing a walk.
template <class Row>
class Table {
public:
    Table(std::initializer_list<Row> builtIn)
    {
        for (const Row &row : builtIn)
            builtIn_.push_back(row);
        // builtIn_ isn't changed after this, so it can serve as the source for every restore.
        rows_ = builtIn_;
    }

    void restoreBuiltIn()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rows_ = builtIn_;
    }

    // Erasing an equal row first keeps keys unique, and the loop stops there because the
    // iterator's row is gone. The new row goes last, so an earlier wildcard row that matches the
    // same outcome still wins.
    void replace(const Row &row)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = rows_.begin(); it != rows_.end(); ++it) {
            if (it->sameKey(row)) {
                rows_.erase(it);
                break;
            }
        }
        rows_.push_back(row);
    }

    // The text of the first matching row; nothing when no row matches.
    template <class Predicate>
    std::optional<const char *> findText(Predicate matches) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = rows_.begin(); it != rows_.end(); ++it) {
            if (matches(*it))
                return it->text;
        }
        return std::nullopt;
    }

private:
    mutable std::mutex mutex_;
    Common::list<Row> builtIn_;
    Common::list<Row> rows_;
};

Table<TupleRow> &tupleTable()
{
    static Table<TupleRow> table({
        {0, 0, 0, 0, 0, ATTR_VALUE_STATUS_SUCCESS},
        {2, kAny, kAny, kAny, kAny, ATTR_VALUE_STATUS_SUCCESS},
        {3, kAny, kAny, kAny, kAny, ATTR_VALUE_STATUS_SUCCESS},
        {4, kAny, kAny, kAny, kAny, ATTR_VALUE_STATUS_FAILURE},
    });
    return table;
}

Table<ErrorRow> &errorTable()
{
    static Table<ErrorRow> table({{0, ATTR_VALUE_STATUS_SUCCESS}});
    return table;
}

std::optional<const char *> tupleText(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey, uint8_t asc,
                                      uint8_t ascq)
{
    // An outcome of 2, 2, 5, 0x20, 0 stops at the built-in row for command status 2, whose four
    // byte wildcards accept any sense.
    return tupleTable().findText([&](const TupleRow &row) {
        return commandStatusMatches(row.commandStatus, commandStatus) && byteMatches(row.scsiStatus, scsiStatus) &&
               byteMatches(row.senseKey, senseKey) && byteMatches(row.asc, asc) && byteMatches(row.ascq, ascq);
    });
}

} // namespace

bool SCSIStatus::hasStatusName() const
{
    // A library error needs no lookup here, since getStatusName falls back to the communication
    // error text.
    if (!reached_)
        return true;
    return tupleText(commandStatus_, scsiStatus_, senseKey_, asc_, ascq_).has_value();
}

const char *SCSIStatus::getStatusName() const
{
    if (reached_)
        return tupleText(commandStatus_, scsiStatus_, senseKey_, asc_, ascq_).value_or(ATTR_VALUE_STATUS_FAILURE);
    return errorTable()
        .findText([&](const ErrorRow &row) { return row.libraryStatus == lowLevelStatus_; })
        .value_or(ATTR_VALUE_STATUS_COMMUNICATION_ERROR);
}

std::string SCSIStatus::describe() const
{
    char text[64];
    // The library status is tested first because the device fields carry no answer when the
    // request wasn't taken.
    if (lowLevelStatus_ != 0)
        std::snprintf(text, sizeof text, "library status 0x%08X", static_cast<unsigned>(lowLevelStatus_));
    else if (scsiStatus_ != 0)
        std::snprintf(text, sizeof text, "SCSI status %u, sense %X/0x%02X/0x%02X", unsigned{scsiStatus_},
                      unsigned{senseKey_}, unsigned{asc_}, unsigned{ascq_});
    else
        std::snprintf(text, sizeof text, "command status %u", unsigned{commandStatus_});
    return text;
}

void SCSIStatus::addStatusRow(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey, uint8_t asc, uint8_t ascq,
                              const char *text)
{
    tupleTable().replace({commandStatus, scsiStatus, senseKey, asc, ascq, text});
}

void SCSIStatus::addErrorRow(uint32_t libraryStatus, const char *text)
{
    errorTable().replace({libraryStatus, text});
}

void SCSIStatus::restoreBuiltInRowsForTests()
{
    tupleTable().restoreBuiltIn();
    errorTable().restoreBuiltIn();
}

void SCSIStatus::clearOutcome()
{
    reached_ = true;
    lowLevelStatus_ = 0;
    commandStatus_ = 0;
    scsiStatus_ = 0;
    senseKey_ = 0;
    asc_ = 0;
    ascq_ = 0;
}

void SCSIStatus::setLibraryError(uint32_t libraryStatus)
{
    // The device fields keep the zeros from clearOutcome, and reached_ sends the name lookup to
    // the error table.
    reached_ = false;
    lowLevelStatus_ = libraryStatus;
}

// Doesn't touch reached_ or the library status; both must already hold their clearOutcome values.
void SCSIStatus::setDeviceOutcome(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey, uint8_t asc,
                                  uint8_t ascq)
{
    commandStatus_ = commandStatus;
    scsiStatus_ = scsiStatus;
    senseKey_ = senseKey;
    asc_ = asc;
    ascq_ = ascq;
}
