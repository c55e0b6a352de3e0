#pragma once

namespace Operations {

// The transfer rate and mode of a parallel SCSI drive by its negotiation index: bit 0 wide, bit 1
// synchronous, bits 2 to 5 the successive ultra generations.
struct TransferRateMode {
    unsigned index;
    const char *rate;
    const char *mode;
};

// The row of the index; null for an index that no negotiation gives (ultra without synchronous).
const TransferRateMode *FindTransferRateMode(unsigned index);

} // namespace Operations
