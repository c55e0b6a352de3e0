/*
 * Builds an eight-byte MODE SELECT parameter list on the stack and runs it against the tape drive,
 * leaving the outcome in the caller's result.
 */
#include "operations/settings/TZRVModePage.h"

#include "commands/CommandRunners.h"
#include "schema/TapeDrive.h"
#include "transport/ModeSelect6.h"

namespace Operations {
namespace {

constexpr unsigned char kPageCode = 0x3E;
// Counts the page bytes after the length byte itself: the mode byte and one zero.
constexpr unsigned char kPageLength = 0x02;
constexpr unsigned char kModeOn = 0x01;
constexpr unsigned char kModeOff = 0x00;

} // namespace

bool sendTZRVMode(Schema::TapeDrive &tape, bool on, Core::OperationReturn &result)
{
    // No block descriptor: the four header bytes, then the page.
    const unsigned char parameters[8] = {0, 0, 0, 0, kPageCode, kPageLength, on ? kModeOn : kModeOff, 0};
    ModeSelect6 command(parameters, sizeof parameters);
    return runScsiCommand(command, &tape, result);
}

} // namespace Operations
