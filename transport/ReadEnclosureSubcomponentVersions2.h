#pragma once

#include "foundation/String.h"
#include "transport/SingleTransferCommand.h"
#include "transport/VersionText.h"

// RECEIVE DIAGNOSTIC RESULTS page 7 (element descriptors) into the caller's 1032-byte buffer;
// formatVersions sorts the versions in the descriptor texts into 22 element-type positions with
// the help of the configuration page (page 1).
class ReadEnclosureSubcomponentVersions2 : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 1032;
    static constexpr int kPositions = 22;

    explicit ReadEnclosureSubcomponentVersions2(unsigned char *reply);

    // configurationPage: the 1032-byte reply of page 1.
    bool formatVersions(const unsigned char *configurationPage);
    const Common::string &getVersion(int position) const { return versions_[position].text(); }

protected:
    void afterSuccess() override;

private:
    unsigned char *reply_;
    VersionText versions_[kPositions];
};
