#pragma once

#include "transport/SingleTransferCommand.h"

// TEST UNIT READY: succeeds when the device is ready.
class TestUnitReady : public SingleTransferCommand {
public:
    TestUnitReady();
};
