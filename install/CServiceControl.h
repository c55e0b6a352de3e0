#pragma once

#include "install/CServiceManagerLock.h"
#include "install/CStr.h"
#include "platform/services/ServiceManager.h"

#include <cstdint>

// One service by name, through the service control manager and the service's registry keys:
// whether it exists, runs, is disabled or marked for deletion, and its creation, start, stop,
// start type and deletion with its event-log source and legacy device. Waits for a start or a
// stop poll at most 600 times 100 ms through the installed clock. Answers are 1 and 0, and 1 only
// when the service is as asked: created under the database lock, running or stopped by the end of
// the wait, gone or marked for deletion with its event-log source gone, no longer marked when a
// start type is set.
class CServiceControl {
public:
    static constexpr std::uint32_t pollCount = 600;
    static constexpr std::uint32_t pollWaitMs = 100;

    CServiceControl() = default;
    explicit CServiceControl(const char16_t *name);
    CServiceControl(const char16_t *machine, const char16_t *name);
    virtual ~CServiceControl();
    CServiceControl(const CServiceControl &) = delete;
    CServiceControl &operator=(const CServiceControl &) = delete;

    int OpenService();
    int CloseService();
    int Create(const char16_t *displayName, const char16_t *programPath, std::uint32_t serviceType,
               std::uint32_t startType, const char16_t *loadOrderGroup, const char16_t *dependencies);
    // A running service is only disabled without force.
    int Delete(bool force);
    // The service manager's last error: after a failed Create, why it failed (the database lock).
    std::uint32_t GetLastError() const { return manager_.GetLastError(); }
    int Start();
    int Stop();
    int Control(std::uint32_t code, services::State *state);
    int IsRunning();
    int Exists();
    int IsDisabled();
    int IsMarkedForDeletion();
    int SetStartType(std::uint32_t value);
    int Disable();
    int LegacyKeyExists();
    int LegacyDeviceKeyExists();
    int HasEnumEntries();
    int RemoveLegacyDevice(const char16_t *className);

private:
    CStr servicesKey() const;
    CStr legacyKey() const;
    bool isInState(services::State wanted);
    // Polls the service's state until it is the wanted one or the polls run out; whether it is.
    bool waitForState(services::State wanted);

    CStr name_;
    bool serviceOpen_ = false;
    CServiceManagerLock manager_;
    bool managerOpened_ = false;
    CStr machine_;
};
