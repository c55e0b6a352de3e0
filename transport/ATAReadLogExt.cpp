/*
 * Reads log pages into the caller's memory, which must hold the given length and outlive each
 * execute; the reply stays as received.
 */
#include "transport/ATAReadLogExt.h"

#include "transport/ATATaskFile.h"

namespace {

constexpr unsigned char kReadLogExt = 0x2F;

} // namespace

ATAReadLogExt::ATAReadLogExt(unsigned char logAddress, unsigned char pageCount, unsigned char *buffer, uint16_t length)
    : logAddress_(logAddress), pageCount_(pageCount), buffer_(buffer), length_(length)
{
    setOption2(1);
}

bool ATAReadLogExt::issue(OstrelDevice &device, OstrelRequest &request)
{
    // The page count and the transfer length are set independently, so the caller keeps them in
    // step.
    request.commandBlock[kAtaSectorCount] = pageCount_;
    request.commandBlock[kAtaLbaLow] = logAddress_;
    request.commandBlock[kAtaCommand] = kReadLogExt;
    request.direction = kAtaDataIn;
    request.data = buffer_;
    request.dataLength = length_;
    return device.send(request) && request.scsiStatus == 0;
}
