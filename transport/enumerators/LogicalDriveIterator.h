#pragma once

#include "foundation/Map.h"
#include "foundation/String.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/enumerators/OstrelHandleIterator.h"

#include <cstdint>

// The logical drives of a controller, each with the record that discovery reads. The plain form
// asks the library's logical-drive class and keeps every drive; the local and remote forms ask
// their own class and keep only their own drives, which matters when the library does not offer
// that class and the plain class yields both kinds.
class LogicalDriveIterator : public OstrelHandleIterator {
public:
    struct _LOGICAL_DRIVE_INFO {
        uint16_t number = 0;
        uint8_t inUse = 0;
        Common::string label;
        Common::string identifier;         // 32 upper-case hex digits
        Common::string enclosureProductId; // exactly 16 bytes
        Common::string enclosureWWID;      // 16 upper-case hex digits
        uint8_t remote = 0;
    };

    explicit LogicalDriveIterator(void *controller);
    virtual ~LogicalDriveIterator() = default;

    // Each gives 0 or the empty text for a handle that was not kept.
    uint16_t getLogicalDriveNumber(void *handle) const { return info(handle).number; }
    uint8_t getInUseFlag(void *handle) const { return info(handle).inUse; }
    Common::string getLabel(void *handle) const { return info(handle).label; }
    Common::string getUniqueIdentifier(void *handle) const { return info(handle).identifier; }
    Common::string getEnclosureProductId(void *handle) const { return info(handle).enclosureProductId; }
    Common::string getEnclosureWWID(void *handle) const { return info(handle).enclosureWWID; }

protected:
    // Enumerates when built with a class; the derived forms call it from their own constructors,
    // where their accept is in place.
    LogicalDriveIterator() = default;
    void enumerateDrives(void *controller, uint32_t driveClass);
    virtual bool accept(const OSTREL_LOGICAL_DRIVE_INFO &) const { return true; }

private:
    void visit(void *drive);
    _LOGICAL_DRIVE_INFO info(void *handle) const { return keptRecord(drives_, handle); }

    Common::map<void *, _LOGICAL_DRIVE_INFO> drives_;
};
