#pragma once

#include "operations/discovery/switches/AccessKey.h"

#include <cstdlib>

// The access-key variable set for one test (unset for null), and unset again after it.
class AccessKeySetting {
public:
    explicit AccessKeySetting(const char *key)
    {
        if (key != nullptr)
            setenv(Operations::kAccessKeyVariable, key, 1);
        else
            unsetenv(Operations::kAccessKeyVariable);
    }
    ~AccessKeySetting() { unsetenv(Operations::kAccessKeyVariable); }
    AccessKeySetting(const AccessKeySetting &) = delete;
    AccessKeySetting &operator=(const AccessKeySetting &) = delete;
};
