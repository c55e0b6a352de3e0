#pragma once

#include <cstddef>

// The rows of the controller identification table, in the order they are inserted. A board-id
// row stands for every board id that the shared board-id table lists for its code name (keyed by
// the id in unsigned decimal); a product-id row for one 16-character, blank-padded product id.
// Each row also gives the code name's firmware family.
struct ControllerIdentityRow {
    const char *productId; // null for a board-id row
    const char *codeName;
    const char *family;
};

extern const ControllerIdentityRow controllerIdentityRows[];
extern const std::size_t controllerIdentityRowCount;
