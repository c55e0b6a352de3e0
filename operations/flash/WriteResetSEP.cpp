/*
 * Activates the firmware already downloaded into one enclosure processor by sending it a single
 * command.
 */
#include "operations/flash/WriteResetSEP.h"

#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/WriteResetSEPFilter.h"

#include "operations/common/RunScsiCommand.h"

#include "schema/SEP.h"
#include "transport/FlashSEPFirmware.h"

namespace Operations {
namespace {

constexpr uint32_t kChunkSize = 4096;

} // namespace

WriteResetSEP::WriteResetSEP() : Core::DeviceOperation(7)
{
}

Common::string WriteResetSEP::GetName()
{
    return OPERATION_WRITE_RESET_SEP;
}

int WriteResetSEP::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteResetSEP::pFilterImpl() const
{
    return Core::FilterPtr(new WriteResetSEPFilter());
}

Core::OperationReturn WriteResetSEP::Visit(Schema::SEP &sep)
{
    Core::OperationReturn result;
    // Activation carries no image, hence the null buffer and the size 0; the chunk size has no
    // data to divide here.
    FlashSEPFirmware activation(FlashSEPFirmware::Selector::Activation, nullptr, 0, kChunkSize);
    // The outcome travels through result, which is returned just as the command run leaves it.
    runScsiCommand(activation, &sep, result);
    return result;
}

} // namespace Operations
