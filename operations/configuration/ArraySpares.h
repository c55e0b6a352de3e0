#pragma once

namespace Schema {
class Array;
}

namespace Operations {

// Gives an array's spares back to the unassigned drives: they read unassigned, the array's spare
// map is emptied and its spare association removed. Spares serve fault-tolerant drives only.
void ReleaseArraySpares(Schema::Array &array);

} // namespace Operations
