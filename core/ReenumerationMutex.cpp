#include "core/ReenumerationMutex.h"

namespace Core {

Common::shared_ptr<ReenumerationMutex> reenumerationMutex()
{
    // Kept to process exit; made on first use, so no static initialiser can see it missing.
    static const Common::shared_ptr<ReenumerationMutex> mutex(new ReenumerationMutex());
    return mutex;
}

ReenumerationGuard::ReenumerationGuard() : mutex_(reenumerationMutex())
{
    mutex_->lock();
}

ReenumerationGuard::~ReenumerationGuard()
{
    mutex_->unlock();
}

} // namespace Core
