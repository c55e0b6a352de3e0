/*
 * Gives access by field name to a raw payload, using the dictionary for layout and type proxies
 * for conversion. The constructor resolves the record name once to an index. Each later call looks
 * up the field under that index, adds its offset to the payload pointer and hands the bytes to the
 * proxy for its type. The record must therefore be registered before the handle is made.
 */
#include "commands/PayloadStructure.h"

#include "commands/HexTypeProxy.h"
#include "commands/PayloadDictionary.h"
#include "commands/TypeProxyRegistry.h"

#include <cstring>

namespace {

// Secrets that some records carry (the controller's password, the access id of the controller and
// of its NVRAM): a log or a report must never show them.
bool isSecret(const char *fieldName)
{
    return std::strstr(fieldName, "Password") != nullptr || std::strstr(fieldName, "AccessID") != nullptr;
}

// A registered proxy takes precedence. The hexadecimal fallback is created on first need and
// shared from then on, so callers can use the result without a null test.
Common::shared_ptr<TypeProxy> proxyFor(const char *type)
{
    Common::shared_ptr<TypeProxy> proxy = TypeProxyRegistry::find(Common::string(type));
    if (proxy.get() != nullptr) {
        return proxy;
    }
    static const Common::shared_ptr<TypeProxy> rawBytes(new HexTypeProxy());
    return rawBytes;
}

} // namespace

// An unregistered name leaves the index at -1. No field row carries that owner, so every field
// lookup on such a handle finds nothing.
PayloadStructure::PayloadStructure(const char *structureName, void *payload)
    : structure_(PayloadDictionary::findStructure(structureName)), payload_(static_cast<unsigned char *>(payload))
{
}

int32_t PayloadStructure::size() const
{
    return structure_ < 0 ? 0 : PayloadDictionary::structureRow(uint32_t(structure_)).size;
}

Common::list<const char *> PayloadStructure::fieldNames() const
{
    Common::list<const char *> names;
    for (uint32_t i = 0; i < PayloadDictionary::fieldCount(); ++i) {
        const PayloadDictionary::FieldRow &field = PayloadDictionary::fieldRow(i);
        if (field.structure == structure_) {
            names.push_back(field.name);
        }
    }
    return names;
}

void PayloadStructure::fieldInfo(const char *fieldName, Common::string &typeText, int32_t &size, int32_t &offset,
                                 bool &isStructure) const
{
    // Callers should initialise the outputs themselves, because an unknown name returns before any
    // of them is set.
    const PayloadDictionary::FieldRow *field = PayloadDictionary::findField(structure_, fieldName);
    if (field == nullptr) {
        return;
    }
    isStructure = PayloadDictionary::isStructureType(field->type);
    // A nested record counts as known even when no proxy is registered for its type.
    const bool known = isStructure || TypeProxyRegistry::find(Common::string(field->type)).get() != nullptr;
    typeText = known ? field->type : "[unknown]";
    size = field->size;
    offset = field->offset;
}

Common::string PayloadStructure::formatField(const char *fieldName) const
{
    const PayloadDictionary::FieldRow *field = PayloadDictionary::findField(structure_, fieldName);
    if (field == nullptr) {
        return Common::string();
    }
    // This test comes before any conversion, so the secret bytes are never turned into text.
    if (isSecret(field->name)) {
        return Common::string("[hidden]");
    }
    Common::string text;
    proxyFor(field->type)->toText(payload_ + field->offset, uint32_t(field->size), text);
    return text;
}

void PayloadStructure::parseField(const char *fieldName, const Common::string &text)
{
    const PayloadDictionary::FieldRow *field = PayloadDictionary::findField(structure_, fieldName);
    if (field == nullptr) {
        return;
    }
    // Secret fields are written like the others; only formatField() treats them differently.
    proxyFor(field->type)->fromText(payload_ + field->offset, uint32_t(field->size), text);
}
