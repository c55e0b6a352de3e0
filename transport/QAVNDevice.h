#pragma once

#include "transport/ScsiRequest.h"

// A placeholder facet that controllers and storage systems carry; nothing is ever sent through it.
class QAVNDevice {
public:
    virtual ~QAVNDevice() = default;

    virtual bool send(ScsiRequest &request) = 0;
};
