#pragma once

#include "xml/CZovXMLNode.h"

#include <string>

namespace xmltest {

// The subtree below node in chain order, one node a line, indented by depth:
// "name[attr=value,...]" for elements, "name:text" for text and CDATA nodes.
std::string dump(const CZovXMLNode *node);
std::u16string wide(const std::string &utf8);
std::string narrow(const char16_t *text);

} // namespace xmltest
