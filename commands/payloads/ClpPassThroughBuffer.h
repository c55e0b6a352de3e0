#pragma once

#include <cstddef>
#include <cstdint>

// Command-line pass-through buffer: a command and its response. No command of this
// library carries it.
struct _CLP_PASS_THROUGH_BUFFER {
    uint8_t bCommand[256];
    uint8_t bResponse[4096];
};

static_assert(sizeof(_CLP_PASS_THROUGH_BUFFER) == 4352);
static_assert(offsetof(_CLP_PASS_THROUGH_BUFFER, bCommand) == 0);
static_assert(offsetof(_CLP_PASS_THROUGH_BUFFER, bResponse) == 256);
