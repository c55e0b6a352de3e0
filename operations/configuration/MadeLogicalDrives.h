#pragma once

#include "core/OperationReturn.h"
#include "foundation/String.h"

#include <vector>

namespace Operations {

// The logical drives a write made through the creates it ran, gathered from their answers
// (ATTR_NAME_DRIVE_NUMBER), so that the write's own answer names every one of them, also when a
// later step fails or a refusal replaces the answer: a caller must not make them a second time.
class MadeLogicalDrives {
public:
    // Takes the numbers a nested answer names, in order, each once.
    void Note(const Core::OperationReturn &answer);
    // Names every drive noted in the answer: ATTR_NAME_DRIVE_NUMBER, the numbers in the order made,
    // separated by ", ". Nothing when none was noted.
    void Name(Core::OperationReturn &answer) const;

private:
    std::vector<Common::string> numbers_;
};

} // namespace Operations
