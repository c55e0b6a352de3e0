/*
 * Keeps the failure lines and sense code texts in constant tables and hands them out as views of
 * static storage, which stay valid without a copy.
 */
#include "src/Tessik/FlashFailureTexts.h"

namespace {

// The leading blanks differ from line to line; they are the texts the support staff know.
const FailureBitLine bitLines[] = {
    {0x1, "     Backplane component 1 failed to flash - replace"},
    {0x2, "    Backplane component 2 failed to flash - replace"},
    {0x4, "    Backplane component 3 failed to flash - replace"},
    {0x8, "    Backplane component 4 failed to flash - replace"},
    {0x10, "    Fan Control Module 1 failed to flash - replace"},
    {0x20, "    Fan Control Module 2 failed to flash - replace"},
    {0x40, "    Fan Control Module failed to flash - replace"},
    {0x80, "    Fan Control Module failed to flash - replace"},
    {0x100, "    HMM component 1 failed to flash - replace"},
    {0x200, "    HMM component 2 failed to flash - replace"},
    {0x400, "    HMM component  failed to flash - replace"},
    {0x800, "    HMM component failed to flash - replace"},
    {0x1000, "    7 Segment display component failed to flash - replace"},
};

// Whole codes, to be matched by equality and not bit by bit: 0x2C contains every bit of 0x24 but
// has its own text.
const SenseCodeText senseTexts[] = {
    {0x24, "Invalid Field in CDB"},
    {0x26, "Invalid ROM image"},
    {0x2C, "Internal enclosure error"},
    {0x44, "Hardware component not found"},
};

} // namespace

// Rows stay in rising bit order, as the header promises: a code of 0x5 has the rows 0x1 and 0x4.
// Bits above 0x1000 have no row.
std::span<const FailureBitLine> failureBitLines()
{
    return bitLines;
}

std::span<const SenseCodeText> senseCodeTexts()
{
    return senseTexts;
}
