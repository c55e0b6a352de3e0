#pragma once

#include "foundation/Map.h"
#include "foundation/String.h"
#include "transport/SingleTransferCommand.h"

// MODE SENSE(10) of all pages: keeps the mode parameter header with its block descriptors, and
// each page by its page code (a later page with the same code replaces the earlier one). The
// 64,512-byte reply buffer lives only while the command runs.
class ModeSense10 : public SingleTransferCommand {
public:
    using const_iterator = Common::map<unsigned char, Common::string>::const_iterator;

    static constexpr uint32_t kReplyLength = 64512;

    ModeSense10();

    const Common::string &getHeader() const { return header_; }
    const_iterator begin() const { return pages_.begin(); }
    const_iterator end() const { return pages_.end(); }

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    bool parse(const unsigned char *reply);

    Common::string header_;
    Common::map<unsigned char, Common::string> pages_;
};
