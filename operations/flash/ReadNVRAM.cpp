/*
 * Copies the NVRAM of one device on a controller into a file the caller names. Visit runs in
 * strict order: both arguments present, I2C id readable, one sense command, then the file. The
 * helpers record a failure in the shared result, and Visit returns it at once, so the output file
 * is not touched unless the controller has answered.
 */
#include "operations/flash/ReadNVRAM.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/flash/FirmwareFileArgument.h"
#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/FlashCommandTraits.h"
#include "operations/flash/ImageArgument.h"
#include "operations/flash/NVRAMArguments.h"
#include "operations/flash/NVRAMCapability.h"
#include "operations/flash/NVRAMFilter.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"

#include <cstdio>

namespace Operations {
namespace {

constexpr std::size_t NVRAM_SIZE = 256;

// Inherits Evaluate unchanged, so the read is available under exactly the conditions of the shared
// filter.
class ReadNVRAMFilter : public NVRAMFilter {};

// Whether all the bytes reached the file and it closed cleanly.
bool writeFile(const Common::string &path, const unsigned char *bytes)
{
    // Binary mode matters: in text mode Windows would expand each 0x0A byte to two, and the file
    // would no longer match the device.
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // With an item size of 1 the return value counts bytes, so a short write of 255 compares
    // unequal to 256.
    const bool written = std::fwrite(bytes, 1, NVRAM_SIZE, file) == NVRAM_SIZE;
    // Closed in its own statement so that a short write cannot skip it. Buffered bytes may reach
    // the disk only here, so a full disk can show up first as a failed close.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace

ReadNVRAM::ReadNVRAM() : Core::DeviceOperation(7)
{
}

Common::string ReadNVRAM::GetName()
{
    return OPERATION_READ_NVRAM;
}

int ReadNVRAM::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr ReadNVRAM::pFilterImpl() const
{
    return Core::FilterPtr(new ReadNVRAMFilter());
}

Core::CapabilityPtr ReadNVRAM::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr file = argumentClass(ATTR_NAME_OUTPUT_FILE_NAME, ATTR_VALUE_INSTANCE_TYPE_STRING,
                                             ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_OPEN);
    PublishCapability(file.get(), argumentValue(Core::AttributeValue(""), true));
    return buildNVRAMCapability(device, file);
}

Core::OperationReturn ReadNVRAM::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!requireArguments(*this, {ATTR_NAME_OUTPUT_FILE_NAME, ATTR_NAME_BMIC_I2C_ID}, result))
        return result;
    const std::optional<uint8_t> id = readI2CId(*this, result);
    // This tests for presence, not value: an id of 0 passes.
    if (!id)
        return result;
    // writeFile takes NVRAM_SIZE bytes from this payload without a length of its own, so the two
    // sizes must stay the same.
    SenseControllerCommand<NVRAMPassThroughTrait> command(nvramParameter(*id, false), NVRAM_SIZE);
    if (!runBmicCommand(command, &controller, result))
        return result;
    // A file that was not written is a failed read: the caller would otherwise take a missing or
    // partial file for the device's NVRAM.
    if (!writeFile(GetArgument(ATTR_NAME_OUTPUT_FILE_NAME), command.payloadData()))
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    return result;
}

} // namespace Operations
