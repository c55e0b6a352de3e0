#pragma once

#include "core/OperationList.h"

#include <new>

// Makes operation objects of one class on demand; each call makes a new one and the creator keeps
// nothing. The registration tables keep one creator per operation name.
class DeviceOperationCreatorBase {
public:
    virtual ~DeviceOperationCreatorBase() = default;
    // Null when the object cannot be allocated.
    virtual Core::DeviceOperationPtr Create() = 0;
};

template <class X>
class DeviceOperationCreator : public DeviceOperationCreatorBase {
public:
    Core::DeviceOperationPtr Create() override { return Core::DeviceOperationPtr(new (std::nothrow) X()); }
};
