#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PresentationOperation.h"

#include "schema/Visitor.h"

namespace Operations {

// The letter label of an array (ATTR_NAME_ARRAY_LABEL), from its ATTR_NAME_ARRAY_NUMBER read as
// an unsigned 16-bit number; an array without a number gets no label.
class ReadArrayPresentation : public PresentationOperation<OPERATION_READ_ARRAY_PRESENTATION, Schema::VisitorArray> {
public:
    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;

    // A bijective base-26 numbering with the letters A to Z: 0 is A, 25 Z, 26 AA, 701 ZZ, 702
    // AAA and 65535 CRXP.
    static Common::string label(unsigned short number);
};

} // namespace Operations
