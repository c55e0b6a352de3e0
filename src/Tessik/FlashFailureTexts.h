#pragma once

#include <cstdint>
#include <span>

// The engine log's explanations of a failed flash: one line per set bit of a component failure
// code, in bit order, and the text of each additional sense code the flash may report.
struct FailureBitLine {
    std::uint32_t bit;
    const char *line;
};
struct SenseCodeText {
    int asc;
    const char *text;
};

std::span<const FailureBitLine> failureBitLines();
std::span<const SenseCodeText> senseCodeTexts();
