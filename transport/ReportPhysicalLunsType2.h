#pragma once

#include "foundation/List.h"
#include "transport/LunEntry.h"
#include "transport/SingleTransferCommand.h"

// REPORT PHYSICAL LUNS with report type 2: an 8-byte probe for the list length, then the list of
// 24-byte entries. The list length comes from the device, so it is capped before anything is
// allocated for it.
class ReportPhysicalLunsType2 : public SingleTransferCommand {
public:
    ReportPhysicalLunsType2();

    using const_iterator = Common::list<LunEntry>::const_iterator;

    // The longest list taken: 4096 entries, far beyond what a controller reports.
    static constexpr uint32_t kLargestList = 4096 * sizeof(LunEntry);

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    bool send(SCSIDevice &device, ScsiRequest &request, unsigned char *reply, uint32_t length);

    Common::list<LunEntry> entries_;
};
