#pragma once

#include "core/DeviceOperation.h"

namespace Operations {

// The shape of the presentation operations: reads named Name, of reenumerate mask 7, with no
// arguments, no state and the null filter, deriving from the schema visitor interfaces Visits
// first. They send nothing to the hardware: each turns attributes that discovery published into
// display texts on the same device, and none fails. An empty text stores nothing and leaves an
// earlier one in place.
template <const char *Name, class... Visits>
class PresentationOperation : public Visits..., public Core::DeviceOperation {
public:
    PresentationOperation() : Core::DeviceOperation(7) {}

    Common::string GetName() override { return Name; }
    int GetKind() override { return KIND_READ; }
};

} // namespace Operations
