#pragma once

#include "foundation/String.h"
#include "transport/SingleTransferCommand.h"
#include "transport/VersionText.h"

// READ BUFFER of vendor buffer 0xD0 (164 bytes) into the caller's buffer: up to 20 descriptors of
// the enclosure's subcomponents, sorted by formatVersions into one version text per kind 0 to 6.
class ReadEnclosureSubcomponentVersions : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 164;
    static constexpr int kKinds = 7;

    explicit ReadEnclosureSubcomponentVersions(unsigned char *reply);

    bool formatVersions();
    const Common::string &getVersion(int kind) const { return versions_[kind].text(); }

protected:
    void afterSuccess() override;

private:
    unsigned char *reply_;
    VersionText versions_[kKinds];
};
