/*
 * Reads a page into the caller's buffer, converts two header fields there and takes a version text
 * from the same bytes. The buffer must outlive the command and hold a reply before getSEPVersion
 * is called.
 */
#include "transport/ReadEnclosureConfigurationDiagnosticPage.h"

#include "foundation/TextUtilities.h"
#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

namespace {

constexpr int kProductRevision = 44;

} // namespace

// The CDB asks for 1036 bytes while the library is given the 1032 the caller holds.
ReadEnclosureConfigurationDiagnosticPage::ReadEnclosureConfigurationDiagnosticPage(unsigned char *reply)
    : SingleTransferCommand({0x1C, 0x01, 0x01, 0x04, 0x0C, 0x00}, kScsiDataIn, reply, kReplyLength), reply_(reply)
{
}

// Converts in place, so it may run only once per reply; on a little-endian host a second run would
// swap the fields back.
void ReadEnclosureConfigurationDiagnosticPage::afterSuccess()
{
    convertBigEndianInPlace<uint16_t>(reply_ + 2);
    convertBigEndianInPlace<uint32_t>(reply_ + 4);
}

Common::string ReadEnclosureConfigurationDiagnosticPage::getSEPVersion() const
{
    // These bytes lie beyond the converted bytes 2 to 7 and are still as the device sent them.
    return Common::versionBytesToString(reply_ + kProductRevision);
}
