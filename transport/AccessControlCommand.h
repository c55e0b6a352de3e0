#pragma once

#include "foundation/String.h"
#include "transport/ReplyView.h"
#include "transport/SingleTransferCommand.h"

#include <vector>

// Base of the ACCESS CONTROL IN and OUT commands, which carry the 8-byte management identifier
// key. The key is a secret of the settings that hold it: it is placed into CDBs and parameter
// data and nowhere else, never logged or dumped.
class AccessControlCommand : public SingleTransferCommand {
public:
    // The key as text: its first 8 bytes, zero-filled when shorter; an empty key leaves zeros.
    void setIdentifier(const Common::string &key) { key_ = key; }

protected:
    AccessControlCommand(std::initializer_list<unsigned char> cdb, uint32_t direction);

    static void placeKeyText(unsigned char *field, const Common::string &key);
    void placeKey(unsigned char *field) const { placeKeyText(field, key_); }

    // ACCESS CONTROL IN: reads into the reply, with the key in the CDB and the reply's length as
    // the allocation length.
    bool readWithKey(SCSIDevice &device, ScsiRequest &request, unsigned char *reply, uint32_t length);
    // The bytes of a report that its data length (bytes 0 to 3, counting the bytes after it)
    // covers, within the reply.
    static ReplyView reportView(const std::vector<unsigned char> &reply);
    static uint32_t generationOf(const unsigned char *report);

    // Parameter data of a manage command, zero-filled: the key at byte 4, the new key at 12 and
    // the generation at 24.
    std::vector<unsigned char> keyedParameters(uint32_t length, const Common::string &newKey,
                                               uint32_t generation) const;
    // ACCESS CONTROL OUT: sends the parameter data with the list length in the CDB.
    bool sendParameters(SCSIDevice &device, ScsiRequest &request, std::vector<unsigned char> &parameters,
                        uint32_t listLength);

private:
    Common::string key_;
};
