#pragma once

#include "foundation/String.h"
#include "transport/SingleTransferCommand.h"

// RECEIVE DIAGNOSTIC RESULTS page 1 (configuration) into the caller's 1032-byte buffer; the page
// length and generation code are turned to host order in place.
class ReadEnclosureConfigurationDiagnosticPage : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 1032;

    explicit ReadEnclosureConfigurationDiagnosticPage(unsigned char *reply);

    // The enclosure processor's firmware version: the product revision of the enclosure
    // descriptor (bytes 44 to 47), digits and points only.
    Common::string getSEPVersion() const;

protected:
    void afterSuccess() override;

private:
    unsigned char *reply_;
};
