#include "transport/WriteSEPConfigurationMode.h"

#include "transport/ScsiTransferKind.h"

// Sent as the data-out kind with length 0, as the enclosure processors have always been sent it.
WriteSEPConfigurationMode::WriteSEPConfigurationMode(unsigned char mode)
    : SingleTransferCommand({0x27, 0, mode, 0, 0, 0, 0x10, 0, 0, 0}, kScsiDataOut, nullptr, 0)
{
}
