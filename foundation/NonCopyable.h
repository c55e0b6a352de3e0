#pragma once

namespace Common {

// Base of the objects that own a system resource and so are neither copied nor assigned.
class NonCopyable {
public:
    virtual ~NonCopyable() = default;
    NonCopyable(const NonCopyable &) = delete;
    NonCopyable &operator=(const NonCopyable &) = delete;

protected:
    NonCopyable() = default;
};

} // namespace Common
