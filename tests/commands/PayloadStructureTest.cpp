/*
 * Checks how payload records are described, shown as text and written from text. PayloadStructure
 * finds a record and its fields by name in the process-wide PayloadDictionary and works on the
 * caller's buffer, while a proxy in TypeProxyRegistry can change how a type is shown.
 * RegisteredPayloads fills the dictionary with the real records before a case;
 * EmptyPayloadDictionary clears it around a case so that rows can be added by hand. The
 * ByteArrayText cases use a number proxy directly and need neither fixture.
 */
#include "commands/NumberArrayTypeProxy.h"
#include "commands/PayloadDictionary.h"
#include "commands/PayloadStructure.h"
#include "commands/RegisterPayloadStructures.h"
#include "commands/TypeProxyRegistry.h"
#include "commands/payloads/Payloads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class RegisteredPayloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        const bool timing = false;
        RegisterPayloadStructures(timing);
    }
};

// A lookup that writes nothing leaves size and offset at -1, which tells it from one that found a
// field at offset 0.
struct FieldInfo {
    std::string type;
    int32_t size = -1;
    int32_t offset = -1;
    bool isStructure = false;
};

// The payload pointer is null because describing a field needs only the dictionary. An unknown
// record or field comes back as {"untouched", -1, -1, false}, since fieldInfo then leaves its
// outputs alone.
FieldInfo infoOf(const char *structure, const char *field)
{
    Common::string type("untouched");
    FieldInfo info;
    PayloadStructure(structure, nullptr).fieldInfo(field, type, info.size, info.offset, info.isStructure);
    info.type = type.c_str();
    return info;
}

std::string textOf(const Common::string &text)
{
    return std::string(text.c_str(), text.size());
}

// A proxy that shows every byte as a decimal number, to see which proxy a field goes through.
class DecimalProxy : public NumberArrayTypeProxy<unsigned char, 1> {
public:
    explicit DecimalProxy(const char *type) : NumberArrayTypeProxy(Common::string(type)) {}

    void toText(const void *bytes, uint32_t count, Common::string &text) const override
    {
        std::string out;
        for (uint32_t i = 0; i < count; ++i) {
            // The comma goes before each byte but the first: bytes 0 and 200 give "0,200", and a
            // count of 0 gives an empty text.
            out += (i ? "," : "") + std::to_string(static_cast<const unsigned char *>(bytes)[i]);
        }
        text = out.c_str();
    }
};

} // namespace

TEST_F(RegisteredPayloads, FieldInfoNamesTypesThatAProxyOrARecordKnows)
{
    struct Case {
        const char *structure;
        const char *field;
        FieldInfo expected;
    };
    // The type is named only when it is a record or has a proxy; otherwise it reads "[unknown]",
    // with size and offset still filled in. externalPortInfo shows that an array of records,
    // marked by " []", counts as a structure too.
    const Case cases[] = {
        {"IDENTIFY_CONTROLLER", "pbBigDrivePresentMap", {"[unknown]", 16, 54, false}},
        {"SENSE_BUS_PARAMETERS", "boxInquiryData", {"BOX_INQUIRY_DATA", 36, 0, true}},
        {"SUBSYSTEM_PARAMETERS", "externalPortInfo", {"PHYSICAL_PORT_INFO []", 96, 592, true}},
        {"SCSI_STANDARD_INQUIRY_DATA", "deviceInfo", {"[unknown]", 8, 0, false}},
        {"LOGICAL_DRIVE_CONFIG", "dwTotalStructureLength", {"[unknown]", 4, 256, false}},
        {"IDENTIFY_CONTROLLER", "noSuchField", {"untouched", -1, -1, false}},
        {"NO_SUCH_RECORD", "EMPTY", {"untouched", -1, -1, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.structure) + "." + c.field);
        const FieldInfo info = infoOf(c.structure, c.field);
        EXPECT_EQ(info.type, c.expected.type);
        EXPECT_EQ(info.size, c.expected.size);
        EXPECT_EQ(info.offset, c.expected.offset);
        EXPECT_EQ(info.isStructure, c.expected.isStructure);
    }
}

TEST_F(RegisteredPayloads, FormatsAndParsesFieldsInPlace)
{
    _IDENTIFY_CONTROLLER payload{};
    // On a little-endian host this value lies in memory as 01 02 03 04, the order in which
    // formatField lists the bytes. Parsing stores in the same order, so 0A 0B FF 00 reads back as
    // 0x00FF0B0A.
    payload.dwBoardID = 0x04030201u;
    PayloadStructure structure("IDENTIFY_CONTROLLER", &payload);
    EXPECT_EQ(structure.size(), 512);
    EXPECT_EQ(textOf(structure.formatField("dwBoardID")), "0x01 0x02 0x03 0x04");

    structure.parseField("dwBoardID", Common::string("0x0A 0x0b 0xFF 0x00"));
    EXPECT_EQ(uint32_t(payload.dwBoardID), 0x00FF0B0Au);
    EXPECT_EQ(payload.bSwappedCableFlags, 0) << "the byte after the field is left alone";

    EXPECT_EQ(textOf(structure.formatField("noSuchField")), "");
    structure.parseField("noSuchField", Common::string("0xFF"));
    EXPECT_EQ(uint32_t(payload.dwBoardID), 0x00FF0B0Au);
}

TEST(ByteArrayText, ReadsOneTokenPerByte)
{
    struct Case {
        const char *text;
        std::vector<unsigned char> expected; // from 0xEE 0xEE 0xEE 0xEE
    };
    // One or two digits make a byte, while a token of three digits yields only its first one:
    // "abc" gives 0x0A and "0x123" gives 0x01. A bare "0x" yields no byte, tokens beyond the
    // fourth byte are dropped, and bytes without a token keep the 0xEE they were filled with.
    const Case cases[] = {
        {"0x0A 0x0b 0xFF 0x00", {0x0A, 0x0B, 0xFF, 0x00}},
        {"7 ff", {0x07, 0xFF, 0xEE, 0xEE}},
        {"   0X1 2  0x", {0x01, 0x02, 0xEE, 0xEE}},
        {"abc 0x123", {0x0A, 0x01, 0xEE, 0xEE}},
        {"1 2 3 4 5 6", {0x01, 0x02, 0x03, 0x04}},
        {"", {0xEE, 0xEE, 0xEE, 0xEE}},
        // Digits are not validated: 'g' counts as 16, so "g0" gives 16 * 16, which wraps to 0.
        {"g0", {0x00, 0xEE, 0xEE, 0xEE}},
    };
    const NumberArrayTypeProxy<unsigned char, 1> proxy(Common::string("ZQ_BYTE []"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<unsigned char> bytes(4, 0xEE);
        proxy.fromText(bytes.data(), 4, Common::string(c.text));
        EXPECT_EQ(bytes, c.expected);
    }
}

TEST(ByteArrayText, WritesUpperCaseBytesSeparatedByBlanks)
{
    const unsigned char bytes[] = {0x01, 0xAB, 0x00};
    const NumberArrayTypeProxy<unsigned char, 1> proxy(Common::string("ZQ_BYTE []"));
    // The old content shows that toText replaces the text instead of appending to it.
    Common::string text("old");
    proxy.toText(bytes, 3, text);
    EXPECT_EQ(textOf(text), "0x01 0xAB 0x00");
    proxy.toText(bytes, 0, text);
    EXPECT_EQ(textOf(text), "");
}

TEST_F(RegisteredPayloads, SecretsAreNeverFormatted)
{
    struct Case {
        const char *structure;
        const char *field;
    };
    const Case cases[] = {
        {"CONTROLLER_PARAMETERS", "sIVRAPassword"}, {"CONTROLLER_PARAMETERS", "sAccessID"},
        {"FENZOR_LOCAL_NVRAM", "sAccessID"},        {"ZANDLE_LOCAL_NVRAM", "sAccessID"},
        {"HARNAX_LOCAL_NVRAM", "sAccessID"},        {"GRIVVEN_LOCAL_NVRAM", "sAccessID"},
    };
    // One buffer serves all the records. It holds no zero bytes, so "[hidden]" cannot be due to an
    // empty field.
    std::vector<unsigned char> payload(8192, 'K');
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.structure) + "." + c.field);
        EXPECT_EQ(textOf(PayloadStructure(c.structure, payload.data()).formatField(c.field)), "[hidden]");
    }
    // The secret can still be written, as the settings operations do.
    PayloadStructure parameters("CONTROLLER_PARAMETERS", payload.data());
    parameters.parseField("sAccessID", Common::string("0x41"));
    EXPECT_EQ(payload[offsetof(_CONTROLLER_PARAMETERS, sAccessID)], 0x41);
}

TEST_F(RegisteredPayloads, ARegisteredProxyServesItsExactTypeText)
{
    // Proxies are found by the full type text, brackets included, so "BYTE" does not match "BYTE
    // []". They stay registered after this case, until the reset installed in
    // ProcessStateReset.cpp runs at the start of the next.
    TypeProxyRegistry::add(Common::shared_ptr<TypeProxy>(new DecimalProxy("BYTE []")));
    TypeProxyRegistry::add(Common::shared_ptr<TypeProxy>(new DecimalProxy("char []")));
    const Common::shared_ptr<TypeProxy> first = TypeProxyRegistry::find(Common::string("BYTE []"));
    TypeProxyRegistry::add(Common::shared_ptr<TypeProxy>(new DecimalProxy("BYTE []")));
    EXPECT_EQ(TypeProxyRegistry::find(Common::string("BYTE []")).get(), first.get()) << "the first one stays";
    EXPECT_EQ(TypeProxyRegistry::find(Common::string("BYTE")).get(), nullptr);

    EXPECT_EQ(infoOf("IDENTIFY_CONTROLLER", "pbBigDrivePresentMap").type, "BYTE []");
    _IDENTIFY_CONTROLLER payload{};
    // bInternalPortStatus goes through the BYTE [] proxy and sVendorID through the char [] one.
    // Both are eight bytes long, so eight numbers appear, with 200 at index 1 and 'A' as 65.
    payload.bInternalPortStatus[1] = 200;
    payload.sVendorID[0] = 'A';
    PayloadStructure structure("IDENTIFY_CONTROLLER", &payload);
    EXPECT_EQ(textOf(structure.formatField("bInternalPortStatus")), "0,200,0,0,0,0,0,0");
    EXPECT_EQ(textOf(structure.formatField("sVendorID")), "65,0,0,0,0,0,0,0");
    EXPECT_EQ(textOf(structure.formatField("dwBoardID")), "0x00 0x00 0x00 0x00") << "no proxy for DWORD";
}

// These cases fill the process-wide dictionary from nothing, and leave it empty for the next.
class EmptyPayloadDictionary : public ::testing::Test {
protected:
    // Clearing on the way in matters too, because a RegisteredPayloads case that ran earlier
    // leaves its records behind.
    void SetUp() override { UnregisterPayloadStructuresForTests(); }
    void TearDown() override { UnregisterPayloadStructuresForTests(); }
};

TEST_F(EmptyPayloadDictionary, ComparesNamesOverSixtyFourCharacters)
{
    // X, Y and Z differ only at the 65th character, so all three names mean the same record, and
    // its row keeps just the first 64. The field name is cut in the same way.
    const std::string base(64, 'N');
    PayloadDictionary::addStructure((base + "X").c_str());
    PayloadDictionary::addField((base + "Y").c_str(), (base + "F").c_str(), 0, 4, "ZQ_DWORD");
    PayloadDictionary::setStructureSize(base.c_str(), 4);

    EXPECT_EQ(std::string(PayloadDictionary::structureRow(0).name), base);
    PayloadStructure structure((base + "Z").c_str(), nullptr);
    EXPECT_EQ(structure.size(), 4);
    Common::list<const char *> names = structure.fieldNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(std::string(*names.begin()), base);
}

TEST_F(EmptyPayloadDictionary, IgnoresFieldsAndSizesOfUnknownRecords)
{
    PayloadDictionary::addStructure("KNOWN");
    PayloadDictionary::addField("UNKNOWN", "wField", 0, 2, "ZQ_WORD");
    PayloadDictionary::setStructureSize("UNKNOWN", 2);
    EXPECT_EQ(PayloadDictionary::fieldCount(), 0u);
    EXPECT_EQ(PayloadDictionary::structureRow(0).size, 0);

    PayloadStructure unknown("UNKNOWN", nullptr);
    EXPECT_EQ(unknown.size(), 0);
    EXPECT_TRUE(unknown.fieldNames().empty());
}

TEST_F(EmptyPayloadDictionary, RefusesRowsBeyondItsCapacity)
{
    // The <= adds one row more than fits. Numbering starts at 0, so with a capacity of 256 the
    // refused row is S256, and with 1152 fields it is f1152; these literals must follow a change
    // of either capacity.
    for (uint32_t i = 0; i <= PayloadDictionary::structureCapacity; ++i) {
        PayloadDictionary::addStructure(("S" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(PayloadDictionary::structureCount(), PayloadDictionary::structureCapacity);
    EXPECT_EQ(PayloadDictionary::findStructure("S256"), -1);

    for (uint32_t i = 0; i <= PayloadDictionary::fieldCapacity; ++i) {
        PayloadDictionary::addField("S0", ("f" + std::to_string(i)).c_str(), int32_t(i), 1, "ZQ_BYTE");
    }
    EXPECT_EQ(PayloadDictionary::fieldCount(), PayloadDictionary::fieldCapacity);
    EXPECT_EQ(PayloadDictionary::findField(0, "f1152"), nullptr);
}
