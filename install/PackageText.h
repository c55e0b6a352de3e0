#pragma once

#include "xml/CZovXMLNode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small readers of the package files' texts, shared by the descriptor and install-file readers.
namespace install {

// The text of the node's first child when that child is a text or CDATA node; null otherwise.
const char16_t *elementText(const CZovXMLNode *node);
// The text of the node's first child whatever its kind; null without one.
const char16_t *firstChildText(const CZovXMLNode *node);
// Copies as much of the text as fits the fixed field with its terminator.
void copyCut(char16_t *field, std::size_t capacity, std::u16string_view text);
// The leading decimal number of a text, after blanks and a sign: 0 when none, saturated at the
// type's limits.
std::int32_t decimalInt32(const char16_t *text);
std::uint32_t decimalUInt32(const char16_t *text);
// "%VAR%" references expanded as the system does; text that is not well-formed before or after
// comes back as one unpaired surrogate, which names no file.
std::u16string expandedText(std::u16string_view text);

} // namespace install
