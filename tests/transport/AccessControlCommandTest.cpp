/*
 * Runs the access control commands against scripted replies and checks both directions: how a
 * report's bytes become entries, and which CDB and parameter data a change sends. The helpers
 * build reports as a device lays them out, with lengths that a test can then falsify. Replies are
 * scripted by opcode before a command executes, and a RecordingDevice placed in front of sep()
 * keeps the requests for inspection. Several tests feed the list read from a report into the
 * matching manage command, so that reading and writing are held to the same layout.
 */
#include "CommandScene.h"

#include "transport/ConcreteBMICDevice.h"
#include "transport/KVZ1ManageACL.h"
#include "transport/KVZ1ReportACL.h"
#include "transport/KVZ2DisableACL.h"
#include "transport/KVZ2ManageACL.h"
#include "transport/KVZ2ReportACL.h"
#include "transport/MaintainHostAttributes.h"
#include "transport/ReportHostAttributes.h"
#include "transport/ReportHostModes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TransportTest {
namespace {

// Replies are scripted by these opcodes alone; the service action in the CDB's second byte plays
// no part, so one script can answer different commands.
constexpr uint8_t kAccessControlIn = 0x86;
constexpr uint8_t kAccessControlOut = 0x87;
const Common::string kKey("K3Y"); // shorter than the field: zero-filled

using Bytes = std::vector<uint8_t>;

// Writes the low width bytes of the value, most significant first: 0xCAFE at width 4 becomes 00 00
// CA FE. Higher bits are dropped, and the caller must have sized the vector, as nothing here grows
// it.
void putBE(Bytes &bytes, std::size_t at, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

// The inverse of putBE, for widths up to 8; the bytes read must lie within the vector.
uint64_t getBE(const Bytes &bytes, std::size_t at, int width)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

// The whole range must lie within the vector: the iterators are not checked, so a test asserts the
// size first or knows it.
Bytes slice(const Bytes &bytes, std::size_t at, std::size_t count)
{
    return Bytes(bytes.begin() + at, bytes.begin() + at + count);
}

// How kKey must look in an eight-byte key field.
const Bytes kKeyField = {'K', '3', 'Y', 0, 0, 0, 0, 0};

// A controller's SCSI facet with a BMIC facet beside it, as a schema controller has them.
class RecordingController : public RecordingDevice, public ConcreteBMICDevice {
public:
    // The logical drive count is the limit that the manage tests vary: LUNs at or above it are
    // left out of the page.
    RecordingController(SCSIDevice &inner, uint16_t logicalDrives)
        : RecordingDevice(inner), ConcreteBMICDevice(nullptr, 0, logicalDrives, 128)
    {
    }
};

// One access control entry page as a device reports it.
Bytes aclPage(uint8_t type, uint8_t protocol, Bytes identifier, std::vector<uint16_t> luns, bool all = false)
{
    // A page is 32 fixed bytes and 20 for each LUN. Its length field leaves out the first four
    // bytes, so two LUNs make a page of 72 bytes that says 68.
    Bytes page(32 + 20 * luns.size(), 0);
    page[0] = all ? 1 : 0;
    putBE(page, 2, 28 + 20 * luns.size(), 2);
    page[5] = type;
    if (type == 1) {
        page[8] = protocol;
        // The TransportID starts at byte 8; a SAS address (protocol 6) lies 4 bytes into it, the
        // other kind used here 8 bytes in.
        std::copy(identifier.begin(), identifier.end(), page.begin() + (protocol == 6 ? 12 : 16));
    } else {
        std::copy(identifier.begin(), identifier.end(), page.begin() + 8);
    }
    for (std::size_t i = 0; i < luns.size(); ++i) {
        // Flat addressing: 0x40 marks the format and the LUN's high bits share that byte, so 0x123
        // is written 41 23. A LUN of 0x4000 or more would spill into the mark.
        page[32 + 20 * i + 4] = uint8_t(0x40 | (luns[i] >> 8));
        page[32 + 20 * i + 5] = uint8_t(luns[i]);
    }
    return page;
}

// The REPORT ACL reply: the 8-byte header (data length, generation), then the pages.
Bytes aclReport(uint32_t generation, const std::vector<Bytes> &pages)
{
    Bytes reply(8, 0);
    for (const Bytes &page : pages)
        reply.insert(reply.end(), page.begin(), page.end());
    // Written last, once the size is known. The length does not count its own four bytes, so a
    // report without pages says 4, for the generation.
    putBE(reply, 0, reply.size() - 4, 4);
    putBE(reply, 4, generation, 4);
    return reply;
}

// Adds to the scene the exchanges that start with a report: the two-step REPORT ACL and the host
// attribute list that later goes back to the device.
class AccessControl : public CommandScene {
protected:
    // Scripts the two replies of a REPORT ACL: the header, then the whole report.
    void scriptReport(const Bytes &report)
    {
        // Each reply serves one request, so the order matters: the command reads the length from
        // the header before it asks for the whole.
        reply(kAccessControlIn, slice(report, 0, 8), 1);
        reply(kAccessControlIn, report, 1);
    }
    // The host attribute list that a device with this report gives.
    Common::list<HostAttributeEntry> reportedHosts(const Bytes &report, uint32_t &generation)
    {
        reply(kAccessControlIn, report);
        Common::list<HostAttributeEntry> entries;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(ReportHostAttributes(entries, generation).execute(sep()));
        return entries;
    }
};

TEST_F(AccessControl, ReportAclReadsEachEntry)
{
    const Bytes sas = {0x50, 0x01, 0x43, 0x80, 0x12, 0x34, 0x56, 0x78};
    const Bytes accessId(16, 'A');
    // One page of each shape: a SAS address with two LUNs, an access identifier with everything
    // granted and no descriptors, and another protocol whose LUN needs both address bytes. Their
    // sizes differ (72, 32 and 52 bytes), so a wrong step between pages spoils the next entry.
    scriptReport(aclReport(
        0xCAFE, {aclPage(1, 6, sas, {0, 2}), aclPage(0, 0, accessId, {}, true), aclPage(1, 0, sas, {0x123})}));
    Common::list<AclEntry> entries;
    uint32_t generation = 0;
    RecordingDevice device(sep());
    KVZ2ReportACL report(entries, generation);
    report.setIdentifier(kKey);

    ASSERT_TRUE(report.execute(device));

    EXPECT_EQ(generation, 0xCAFEu);
    std::vector<AclEntry> found(entries.begin(), entries.end());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].identifierType, 1);
    EXPECT_EQ(found[0].protocol, 6);
    EXPECT_EQ(Bytes(found[0].identifier, found[0].identifier + 8), sas);
    EXPECT_EQ(std::vector<unsigned short>(found[0].luns.begin(), found[0].luns.end()),
              (std::vector<unsigned short>{0, 2}));
    EXPECT_FALSE(found[0].allGranted);
    EXPECT_EQ(Bytes(found[1].identifier, found[1].identifier + 16), accessId);
    EXPECT_TRUE(found[1].allGranted);
    EXPECT_EQ(Bytes(found[2].identifier, found[2].identifier + 8), sas);
    EXPECT_EQ(*found[2].luns.begin(), 0x123);
    ASSERT_EQ(device.sent.size(), 2u);
    // The first request asks for the 8-byte header only. The key sits in bytes 2 to 9 and the
    // allocation length in bytes 10 to 13.
    EXPECT_EQ(device.sent[0].cdb, (Bytes{0x86, 0, 'K', '3', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0}));
    // The header announces 160 bytes after its length field, so the second request asks for 164.
    EXPECT_EQ(getBE(device.sent[1].cdb, 10, 4), 8 + 32 + 20 * 2 + 32 + 32 + 20u);
}

TEST_F(AccessControl, ReportAclWalksOnlyWithinTheReply)
{
    const Bytes wwn(8, 0x21);
    Bytes lunsBeyond = aclReport(1, {aclPage(1, 0, wwn, {1}), aclPage(1, 0, wwn, {1, 2, 3})});
    // The first page takes 52 bytes after the 8-byte header, so the second starts at 60 and its
    // length field is at 62. It now says 1028 where 88 is true; the entry is dropped whole and the
    // first one stays.
    putBE(lunsBeyond, 8 + 52 + 2, 28 + 20 * 50, 2); // the second page claims 50 LUNs
    Bytes shortData = aclReport(1, {aclPage(1, 0, wwn, {1})});
    // A length of 4 covers the generation alone, so the page that still follows in the reply must
    // not be read.
    putBE(shortData, 0, 4, 4);
    std::vector<Bytes> many(100, aclPage(1, 0, wwn, {}));
    struct Case {
        const char *name;
        Bytes report;
        std::size_t entries;
    };
    const Case cases[] = {
        {"no entries: the generation only", aclReport(7, {}), 0},
        {"LUN descriptors past the data", lunsBeyond, 1},
        {"a data length shorter than the header", shortData, 0},
        {"more than 91 entries", aclReport(1, many), 91},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearScripts();
        scriptReport(c.report);
        Common::list<AclEntry> entries;
        uint32_t generation = 0;

        EXPECT_TRUE(KVZ2ReportACL(entries, generation).execute(sep()));

        EXPECT_EQ(entries.size(), c.entries);
        // The generation comes back in every case, also when no entry does.
        EXPECT_EQ(generation, getBE(c.report, 4, 4));
    }
}

TEST_F(AccessControl, ReportAclAsksNoMoreThanTheFacetCarriesOrTheCapAllows)
{
    struct Case {
        const char *name;
        uint32_t announced;
        uint32_t maxTransfer;
        bool expected;
        std::vector<uint32_t> allocations;
    };
    // The second request asks for the announced length plus 4, cut to the facet's limit: 0x100
    // gives 0x104, while 0x10000 gives 4096. A limit of 0 means unknown and cuts nothing. Past the
    // cap the command fails after the header, without a second request.
    const Case cases[] = {
        {"the facet's limit", 0x10000, 4096, true, {8, 4096}},
        {"no limit known", 0x100, 0, true, {8, 0x104}},
        {"beyond the cap", 0x7FFFFFFF, 0, false, {8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case beyond the cap leaves its second reply unused, and a leftover would answer the
        // next case's first request.
        OstrelSim::clearScripts();
        Bytes header(8, 0);
        putBE(header, 0, c.announced, 4);
        reply(kAccessControlIn, header, 1);
        reply(kAccessControlIn, Bytes(8, 0), 1);
        Common::list<AclEntry> entries;
        uint32_t generation = 0;
        RecordingDevice device(sep(), c.maxTransfer);

        EXPECT_EQ(KVZ2ReportACL(entries, generation).execute(device), c.expected);

        std::vector<uint32_t> allocations;
        for (const SentRequest &sent : device.sent)
            allocations.push_back(uint32_t(getBE(sent.cdb, 10, 4)));
        EXPECT_EQ(allocations, c.allocations);
    }
}

AclEntry sasEntry(std::initializer_list<unsigned short> luns)
{
    AclEntry entry;
    entry.identifierType = 1;
    entry.protocol = 6;
    std::memset(entry.identifier, 0x5A, 8);
    for (unsigned short lun : luns)
        entry.luns.push_back(lun);
    return entry;
}

TEST_F(AccessControl, ManageAclWritesOnePagePerEntry)
{
    accept(kAccessControlOut);
    Common::list<AclEntry> entries;
    entries.push_back(sasEntry({2, 0}));
    RecordingController device(sep(), 32);
    KVZ2ManageACL manage(entries, "NEWKEY", 0x01020304);
    manage.setIdentifier(kKey);

    ASSERT_TRUE(manage.execute(device));

    ASSERT_EQ(device.sent.size(), 1u);
    const SentRequest &sent = device.sent[0];
    // The key goes in the parameter data, so bytes 2 to 9 stay zero here. The length is what the
    // page uses: 28 for the header, 32 for the page and 2 * 20 for the LUNs, which is 100.
    EXPECT_EQ(sent.cdb, (Bytes{0x87, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0}));
    EXPECT_EQ(sent.dataLength, 28 + 32 + 20 * 32u); // room for every LUN of the controller
    const Bytes &data = sent.dataOut;
    EXPECT_EQ(slice(data, 4, 8), kKeyField);
    EXPECT_EQ(slice(data, 12, 8), (Bytes{'N', 'E', 'W', 'K', 'E', 'Y', 0, 0}));
    EXPECT_EQ(getBE(data, 24, 4), 0x01020304u);
    const std::size_t page = 28;
    EXPECT_EQ(getBE(data, page + 2, 2), 68u);
    EXPECT_EQ(data[page + 5], 1);
    EXPECT_EQ(data[page + 8], 6);
    // The length of the TransportID, which fills bytes 8 to 31 of the page.
    EXPECT_EQ(getBE(data, page + 6, 2), 24u);
    EXPECT_EQ(slice(data, page + 12, 8), Bytes(8, 0x5A));
    // The LUNs were added as 2, 0 and must come out ascending. A descriptor carries its LUN twice,
    // at bytes 4 and 12.
    EXPECT_EQ(slice(data, page + 32 + 4, 2), (Bytes{0x40, 0x00}));
    EXPECT_EQ(slice(data, page + 32 + 12, 2), (Bytes{0x40, 0x00}));
    EXPECT_EQ(slice(data, page + 52 + 4, 2), (Bytes{0x40, 0x02}));
}

// A LUN at or above the controller's limit, or one named twice, gets no descriptor; the page
// length counts the descriptors that are there, so the device never reads a missing one.
TEST_F(AccessControl, ManageAclPageLengthCountsTheDescriptorsWritten)
{
    struct Case {
        const char *name;
        AclEntry entry;
        uint16_t logicalDrives;
        bool bmicFacet;
        uint32_t pageLength;
    };
    AclEntry all = sasEntry({});
    all.allGranted = true;
    AclEntry accessId;
    std::memset(accessId.identifier, 'Q', 16);
    accessId.luns.push_back(1);
    // Each descriptor written adds 20 to a base of 28. With a limit of 8, {1, 9} keeps only LUN 1
    // and gives 48; without the BMIC facet the limit is 32, so {1, 31, 32} keeps two and gives 68.
    // Granting every LUN needs no descriptor and stays at 28.
    const Case cases[] = {
        {"a LUN beyond the limit", sasEntry({1, 9}), 8, true, 48},
        {"a LUN named twice", sasEntry({3, 3}), 8, true, 48},
        {"no BMIC facet: 32 logical drives", sasEntry({1, 31, 32}), 0, false, 68},
        {"every LUN granted", all, 8, true, 28},
        {"an access identifier", accessId, 8, true, 48},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        accept(kAccessControlOut);
        Common::list<AclEntry> entries;
        entries.push_back(c.entry);
        RecordingController controllerFacets(sep(), c.logicalDrives);
        RecordingDevice plainFacet(sep());
        // A reference, so that the controller keeps its BMIC facet instead of being copied down to
        // its base. The case without the facet uses plainFacet, and its count of 0 is then never
        // consulted.
        RecordingDevice &device = c.bmicFacet ? static_cast<RecordingDevice &>(controllerFacets) : plainFacet;

        ASSERT_TRUE(KVZ2ManageACL(entries, "", 0).execute(device));

        const Bytes &data = device.sent.at(0).dataOut;
        EXPECT_EQ(getBE(data, 28 + 2, 2), c.pageLength);
        // The page length leaves out the page's first four bytes, so a page of 48 makes 28 + 4 +
        // 48 = 80 bytes of data.
        EXPECT_EQ(getBE(device.sent[0].cdb, 10, 4), 28 + 4 + c.pageLength);
        if (c.entry.identifierType == 0) {
            EXPECT_EQ(data[28 + 4] & 0x80, 0x80);
            EXPECT_EQ(slice(data, 28 + 8, 16), Bytes(16, 'Q'));
        }
    }
}

TEST_F(AccessControl, DisableAclSendsTheKey)
{
    accept(kAccessControlOut);
    RecordingDevice device(sep());
    KVZ2DisableACL disable;
    // Fifteen characters for a field of eight: the key is cut to LONGERTH, with no terminating
    // zero, after four zero bytes.
    disable.setIdentifier("LONGERTHANEIGHT");

    ASSERT_TRUE(disable.execute(device));

    EXPECT_EQ(device.sent.at(0).cdb, (Bytes{0x87, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0}));
    EXPECT_EQ(device.sent[0].dataOut, (Bytes{0, 0, 0, 0, 'L', 'O', 'N', 'G', 'E', 'R', 'T', 'H'}));
}

// The data length is given apart from the record count, so that a case can announce more or less
// than the reply holds. A record is 20 bytes: its number first, then at byte 4 a 16-byte name
// filled with one letter and no zero.
Bytes hostModes(uint32_t dataLength, std::size_t records)
{
    Bytes reply(8 + 20 * records, 0);
    putBE(reply, 0, dataLength, 4);
    putBE(reply, 4, 0xBEEF, 4);
    for (std::size_t i = 0; i < records; ++i) {
        reply[8 + 20 * i] = uint8_t(i);
        std::memset(reply.data() + 8 + 20 * i + 4, 'a' + int(i % 26), 16);
    }
    return reply;
}

TEST_F(AccessControl, ReportHostModesTakesTheRecordsWithinTheReply)
{
    Bytes named = hostModes(4 + 2 * 20, 2);
    // The count of 12 takes the bytes after the embedded zero along, so the name field holds text
    // that the reader must not return.
    std::memcpy(named.data() + 8 + 4, "Windows\0junk", 12);
    struct Case {
        const char *name;
        Bytes reply;
        std::size_t modes;
    };
    // Record numbers run from 0 to at most 199 and do not repeat within a byte, so the map's size
    // is the number of records taken. An honest length is 4 for the generation plus 20 per record;
    // a length of 2 yields no record although three follow.
    const Case cases[] = {
        {"two records", named, 2},
        {"a data length below 4", hostModes(2, 3), 0},
        {"a data length beyond the buffer", hostModes(0xFFFFFFF0, 200), 129},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearScripts();
        reply(kAccessControlIn, c.reply);
        Common::map<unsigned char, Common::string> modes;
        uint32_t generation = 0;

        ASSERT_TRUE(ReportHostModes(modes, generation).execute(sep()));

        EXPECT_EQ(modes.size(), c.modes);
        EXPECT_EQ(generation, 0xBEEFu);
    }
    // The last case's reply must go before the names of the first one are read.
    OstrelSim::clearScripts();
    reply(kAccessControlIn, named);
    Common::map<unsigned char, Common::string> modes;
    uint32_t generation = 0;
    ASSERT_TRUE(ReportHostModes(modes, generation).execute(sep()));
    EXPECT_EQ(std::string(modes[0].c_str()), "Windows");
    EXPECT_EQ(std::string(modes[1].c_str()), std::string(16, 'b')); // no zero: all 16
}

// Identifiers and names go back as reported; flags and value do not. The first entry came with
// flags 0x03 and value 0x78 and is written with zeros there, and the flag byte is 0x80 only where
// writeFlag was set.
TEST_F(AccessControl, HostAttributesGoBackAsTheyCame)
{
    Bytes report(8 + 40 * 2, 0);
    putBE(report, 0, 4 + 40 * 2, 4);
    putBE(report, 4, 42, 4);
    for (int i = 0; i < 2; ++i) {
        uint8_t *record = report.data() + 8 + 40 * i;
        record[0] = uint8_t(0x10 + i);
        record[1] = 0x03;
        std::memset(record + 8, 0xA0 + i, 8);
        std::memset(record + 16, 'h', 16);
        record[32] = 0x78;
    }
    accept(kAccessControlOut);
    uint32_t generation = 0;
    Common::list<HostAttributeEntry> entries = reportedHosts(report, generation);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(generation, 42u);
    EXPECT_EQ(entries.begin()->flags, 0x03);
    EXPECT_EQ(entries.begin()->value, 0x78u);
    EXPECT_FALSE(entries.begin()->writeFlag);
    (++entries.begin())->writeFlag = true;
    RecordingDevice device(sep());
    MaintainHostAttributes maintain(entries, "NEW", generation);
    maintain.setIdentifier(kKey);

    ASSERT_TRUE(maintain.execute(device));

    const SentRequest &sent = device.sent.at(0);
    // Both entries are sent, also the one without writeFlag: 28 + 2 * 40 = 108 bytes.
    EXPECT_EQ(getBE(sent.cdb, 10, 4), 28 + 80u);
    EXPECT_EQ(Bytes(sent.cdb.begin(), sent.cdb.begin() + 10), (Bytes{0x87, 0x19, 0, 0, 0, 0, 0, 0, 0, 0}));
    const Bytes &data = sent.dataOut;
    EXPECT_EQ(slice(data, 4, 8), kKeyField);
    EXPECT_EQ(getBE(data, 24, 4), 42u);
    EXPECT_EQ(data[28], 0x10);
    EXPECT_EQ(data[28 + 1], 0x00);
    EXPECT_EQ(data[28 + 40 + 1], 0x80);
    EXPECT_EQ(slice(data, 28 + 40 + 8, 8), Bytes(8, 0xA1));
    EXPECT_EQ(slice(data, 28 + 16, 16), Bytes(16, 'h'));
    EXPECT_EQ(slice(data, 28 + 32, 4), Bytes(4, 0));
}

TEST_F(AccessControl, HostAttributeListsStopAt127)
{
    // Exactly the 8-byte header and 127 records of 40 bytes, while the length announces far more.
    Bytes report(5088, 0);
    putBE(report, 0, 0xFFFF, 4);
    accept(kAccessControlOut);
    uint32_t generation = 0;
    Common::list<HostAttributeEntry> entries = reportedHosts(report, generation);
    EXPECT_EQ(entries.size(), 127u);
    // One entry more than fits: the list now has 128, and the command must still write 127.
    entries.push_back(HostAttributeEntry());
    RecordingDevice device(sep());

    ASSERT_TRUE(MaintainHostAttributes(entries, "", 0).execute(device));

    EXPECT_EQ(getBE(device.sent.at(0).cdb, 10, 4), 28 + 127 * 40u);
    EXPECT_EQ(device.sent[0].dataLength, 28 + 127 * 40u);
}

TEST_F(AccessControl, FirstGenerationListsKeepWithinTheirBuffers)
{
    // The 8-byte header and 64 entries of 40 bytes.
    Bytes report(2568, 0);
    report[1] = 0x01;
    putBE(report, 2, 0xFFFF, 2); // far more entries than the reply holds
    // The first entry starts at 8, and its second identifier comes before its first: second at
    // byte 24 of the entry, first at byte 32. The written entries are checked for the same order.
    std::memset(report.data() + 32, 0x22, 8);
    std::memset(report.data() + 40, 0x11, 8);
    reply(kAccessControlIn, report);
    accept(kAccessControlOut);
    bool enabled = false;
    Common::list<KVZ1AclEntry> entries;

    ASSERT_TRUE(KVZ1ReportACL(enabled, entries).execute(sep()));

    EXPECT_TRUE(enabled);
    EXPECT_EQ(entries.size(), 64u);
    EXPECT_EQ(Bytes(entries.begin()->first, entries.begin()->first + 8), Bytes(8, 0x11));
    EXPECT_EQ(Bytes(entries.begin()->second, entries.begin()->second + 8), Bytes(8, 0x22));
    entries.begin()->flags = 0x01;
    // A 65th entry, which must not be written past the 64 that the data holds.
    entries.push_back(KVZ1AclEntry());
    RecordingDevice device(sep());
    KVZ1ManageACL manage(true, entries, "SECOND");
    manage.setIdentifier(kKey);

    ASSERT_TRUE(manage.execute(device));

    const Bytes &data = device.sent.at(0).dataOut;
    ASSERT_EQ(data.size(), 20 + 64 * 40u);
    EXPECT_EQ(getBE(device.sent[0].cdb, 10, 4), 20 + 64 * 40u);
    // The key opens the data here, with the new key right behind it; the newer commands put the
    // key at byte 4.
    EXPECT_EQ(slice(data, 0, 8), kKeyField);
    EXPECT_EQ(slice(data, 8, 8), (Bytes{'S', 'E', 'C', 'O', 'N', 'D', 0, 0}));
    EXPECT_EQ(data[17], 0x81);
    EXPECT_EQ(slice(data, 20, 13), (Bytes{0, 0x26, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x1C, 0x03}));
    EXPECT_EQ(slice(data, 20 + 24, 8), Bytes(8, 0x22));
    EXPECT_EQ(slice(data, 20 + 32, 8), Bytes(8, 0x11));
}

// The key travels only inside CDBs and parameter data: no debug-log line carries it, not even
// the marker lines the first-generation commands write.
TEST_F(AccessControl, NeverLogsTheKey)
{
    // Eight zero bytes serve all the reporting commands as an empty report.
    reply(kAccessControlIn, Bytes(8, 0));
    accept(kAccessControlOut);
    const Common::string key("S3CR3TK7");
    Common::list<AclEntry> acl;
    Common::list<KVZ1AclEntry> firstGeneration;
    Common::list<HostAttributeEntry> hosts;
    Common::map<unsigned char, Common::string> modes;
    uint32_t generation = 0;
    bool enabled = false;
    KVZ2ReportACL report(acl, generation);
    KVZ2ManageACL manage(acl, key, 1);
    KVZ2DisableACL disable;
    ReportHostModes reportModes(modes, generation);
    ReportHostAttributes reportHosts(hosts, generation);
    MaintainHostAttributes maintain(hosts, key, 1);
    KVZ1ReportACL reportFirst(enabled, firstGeneration);
    KVZ1ManageACL manageFirst(true, firstGeneration, key);
    // The key is given both ways, as the new key of the three commands that take one and as the
    // identifier of all eight. Whether a command succeeds is left unchecked; only the log counts.
    AccessControlCommand *commands[] = {&report,      &manage,   &disable,     &reportModes,
                                        &reportHosts, &maintain, &reportFirst, &manageFirst};
    for (AccessControlCommand *command : commands) {
        command->setIdentifier(key);
        command->execute(sep());
    }

    // Shows that the log did capture the two marker lines, so the search below does not pass
    // merely because nothing was logged.
    EXPECT_EQ(log_.count("Data Buffer: "), 2u);
    // Looks for the first six of the key's eight characters, so a line that cuts off its end is
    // caught too.
    for (const std::string &message : log_.messages())
        EXPECT_EQ(message.find("S3CR3T"), std::string::npos) << message;
}

} // namespace
} // namespace TransportTest
