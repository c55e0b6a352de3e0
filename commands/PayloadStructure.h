#pragma once

#include "foundation/List.h"
#include "foundation/String.h"

#include <cstdint>

// A handle on one registered payload record laid over a payload buffer that the caller owns and
// keeps at least the record's size long. Fields are looked up by name (over at most 64
// characters); a handle on a name that is not registered has size 0 and no fields.
class PayloadStructure {
public:
    PayloadStructure(const char *structureName, void *payload);

    int32_t size() const;
    // The record's field names in registration order, pointing into the dictionary.
    Common::list<const char *> fieldNames() const;
    // For a field of the record: its type text as a proxy or a nested record knows it, else
    // "[unknown]"; its size and offset; whether its element type is a registered record. Nothing is
    // written for a name the record does not have.
    void fieldInfo(const char *fieldName, Common::string &typeText, int32_t &size, int32_t &offset,
                   bool &isStructure) const;
    // The field's bytes as text; empty for a name the record does not have. Passwords and access
    // ids never leave the payload this way: their text is "[hidden]".
    Common::string formatField(const char *fieldName) const;
    // Writes the bytes that the field's proxy reads from the text; nothing for an unknown name.
    void parseField(const char *fieldName, const Common::string &text);

private:
    int32_t structure_;
    unsigned char *payload_;
};
