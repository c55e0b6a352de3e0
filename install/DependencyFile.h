#pragma once

#include "install/CPlatformModelList.h"
#include "xml/CZovXMLReader.h"

// The package's "dependency.xml" in the current folder: the machine models
// (componentdependencies / dependent_hardware / platforms / platform, attribute model) on which
// the component may be installed.
namespace install {

constexpr char16_t dependencyFileName[] = u"dependency.xml";

// 0 when the file loads and parses, else 5.
int LoadDependencyFile(CZovXMLReader &reader);
// 1 when a model of the loaded file is one of the machine's models.
int MatchPlatformModel(const CZovXMLReader &reader, const CPlatformModelList &models);

} // namespace install
