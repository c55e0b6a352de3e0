#pragma once

#include "core/DeviceOperation.h"

namespace Operations {

// "OPERATION_WRITE_BMIC_COMMAND": sends a caller's own BMIC command (a BmicCommand pointer under
// ATTR_NAME_BMIC_COMMAND) through the device's BMIC facet, with the command runner's retries; the
// write twin of ReadBMICCommand. A failure leaves its outcome in the result, the reply lies in
// the caller's command. Works on any device type it is attached to; one without BMIC access does
// not offer it, and performed there anyway it fails and sends nothing.
class WriteBMICCommand : public Core::DeviceOperation {
public:
    WriteBMICCommand();

    Core::OperationReturn Visit(Core::Device *device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
