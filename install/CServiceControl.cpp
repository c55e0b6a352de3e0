/*
 * Creates, deletes, starts, stops and examines one Windows service by name, through the service
 * control manager and the service's registry keys. OpenService opens the manager first and notes
 * the service as open; later calls reuse that until CloseService, which ends both. Start and Stop
 * close when done, while Control, IsRunning and Exists leave the service open for the next call or
 * the destructor. Starts and stops are confirmed by polling; start types, deletion marks and
 * legacy device entries are read from the registry.
 */
#include "install/CServiceControl.h"

#include "foundation/Clock.h"
#include "foundation/WideText.h"
#include "install/CRegistryKey.h"
#include "platform/devices/DeviceSetup.h"

namespace {

constexpr char16_t servicesRoot[] = u"System\\CurrentControlSet\\Services\\";
constexpr char16_t eventLogRoot[] = u"System\\CurrentControlSet\\Services\\EventLog\\System\\";
constexpr char16_t legacyRoot[] = u"System\\CurrentControlSet\\Enum\\Root\\LEGACY_";
constexpr std::uint32_t markedForDeletion = 1;
constexpr std::uint32_t legacyMarkedForDeletion = 0x40008;

} // namespace

CServiceControl::CServiceControl(const char16_t *name) : CServiceControl(nullptr, name)
{
}

CServiceControl::CServiceControl(const char16_t *machine, const char16_t *name)
    : name_(name), manager_(machine), machine_(machine)
{
    // The manager is opened early only for a name that is not empty; OpenService and Create open
    // it again themselves, as CloseService may have closed it since.
    if (!name_.empty())
        managerOpened_ = manager_.Open() != 0;
}

CServiceControl::~CServiceControl()
{
    CloseService();
}

CStr CServiceControl::servicesKey() const
{
    return CStr(servicesRoot + name_);
}

// For the name "abc" the key ends in Enum\Root\LEGACY_ABC.
CStr CServiceControl::legacyKey() const
{
    return CStr(legacyRoot + util::upperWide(name_));
}

int CServiceControl::OpenService()
{
    if (serviceOpen_)
        return 1;
    if (name_.empty() || manager_.Open() == 0)
        return 0;
    serviceOpen_ = services::openService(name_) == services::Success;
    return serviceOpen_ ? 1 : 0;
}

int CServiceControl::CloseService()
{
    serviceOpen_ = false;
    manager_.Close();
    return 1;
}

int CServiceControl::Create(const char16_t *displayName, const char16_t *programPath, std::uint32_t serviceType,
                            std::uint32_t startType, const char16_t *loadOrderGroup, const char16_t *dependencies)
{
    // Without the database lock the creation could cross another installer's change: it fails,
    // and the manager's last error says why.
    if (name_.empty() || manager_.Open() == 0 || manager_.Lock() == 0)
        return 0;
    const services::ServiceConfig config{name_, CStr(displayName),    CStr(programPath), serviceType, startType,
                                         1,     CStr(loadOrderGroup), CStr(dependencies)};
    const bool created = services::createService(config) == services::Success;
    // The lock goes before the result is looked at, so a failed creation does not keep the
    // database locked.
    manager_.Unlock();
    if (!created)
        return 0;
    CloseService();
    return 1;
}

int CServiceControl::Delete(bool force)
{
    // Without force a running service is only disabled, and the answer is then Disable's; its keys
    // and event source stay.
    if (!force && IsRunning() != 0)
        return Disable();
    if (OpenService() != 0)
        services::deleteService(name_);
    CloseService();
    CRegistryKey eventSource(machine_.c_str(), CStr(eventLogRoot + name_).c_str());
    // DeleteTree also answers 1 for a key that was never there, so a service without an event
    // source does not fail here.
    const int sourceGone = eventSource.DeleteTree();
    // The answer is what is left, whatever each call said: a service that does not open may still
    // be there, and one marked before goes at its stop as this deletion asked.
    CRegistryKey service(machine_.c_str(), servicesKey().c_str());
    service.SetAccess(CRegistryKey::readAccess);
    std::uint32_t flag = 0;
    const bool serviceGoes =
        service.Exists() == 0 || (service.ReadDword(u"DeleteFlag", &flag) != 0 && flag == markedForDeletion);
    return sourceGone != 0 && serviceGoes ? 1 : 0;
}

bool CServiceControl::isInState(services::State wanted)
{
    services::State state = services::Stopped;
    const std::uint32_t queried = services::queryState(name_, state);
    // A service that went at its stop (it was marked for deletion) has stopped.
    if (queried == services::DoesNotExist)
        return wanted == services::Stopped;
    // A failed query counts as not there yet, so waitForState goes on polling instead of giving
    // up.
    return queried == services::Success && state == wanted;
}

bool CServiceControl::waitForState(services::State wanted)
{
    for (std::uint32_t poll = 0; poll < pollCount; ++poll) {
        if (isInState(wanted))
            return true;
        Common::sleep(pollWaitMs);
    }
    // One more look after the last sleep, so a state reached during it still counts; a full wait
    // sleeps pollCount times pollWaitMs.
    return isInState(wanted);
}

int CServiceControl::Start()
{
    if (OpenService() == 0)
        return 0;
    services::State state = services::Stopped;
    const bool known = services::queryState(name_, state) == services::Success;
    // A service already running gets no request and answers 1. When the state cannot be read, the
    // start is still asked for.
    bool running = known && state == services::Running;
    if (!running) {
        // A start still under way from an earlier request is waited for, not asked again.
        const bool accepted =
            (known && state == services::StartPending) || services::startService(name_) == services::Success;
        running = accepted && waitForState(services::Running);
    }
    CloseService();
    return running ? 1 : 0;
}

int CServiceControl::Stop()
{
    if (OpenService() == 0)
        return 0;
    services::State state = services::Stopped;
    const bool stopping = services::controlService(name_, services::stopControl, state) == services::Success;
    // The wait follows only an accepted request; a refused one answers 0 at once.
    const bool stopped = stopping && waitForState(services::Stopped);
    CloseService();
    return stopped ? 1 : 0;
}

int CServiceControl::Control(std::uint32_t code, services::State *state)
{
    if (OpenService() == 0)
        return 0;
    services::State reported = services::Stopped;
    // The caller's state is written only on success, and the service stays open on both ways out.
    if (services::controlService(name_, code, reported) != services::Success)
        return 0;
    if (state != nullptr)
        *state = reported;
    return 1;
}

int CServiceControl::IsRunning()
{
    services::State state = services::Stopped;
    if (OpenService() == 0 || services::queryState(name_, state) != services::Success)
        return 0;
    // Every state but stopped counts, start pending included, so Delete without force also just
    // disables a service that is still starting.
    return state != services::Stopped ? 1 : 0;
}

int CServiceControl::Exists()
{
    if (OpenService() == 0)
        return 0;
    // Both must hold for a 1: the service opens through the manager, and its registry key opens
    // for reading.
    CRegistryKey key(machine_.c_str(), servicesKey().c_str());
    key.SetAccess(CRegistryKey::readAccess);
    return key.Exists();
}

int CServiceControl::IsDisabled()
{
    if (Exists() == 0)
        return 0;
    CRegistryKey key(machine_.c_str(), servicesKey().c_str());
    std::uint32_t start = 0;
    return key.ReadDword(u"Start", &start) != 0 && start == services::disabledStart ? 1 : 0;
}

int CServiceControl::IsMarkedForDeletion()
{
    std::uint32_t flag = 0;
    if (Exists() != 0) {
        CRegistryKey key(machine_.c_str(), servicesKey().c_str());
        if (key.ReadDword(u"DeleteFlag", &flag) != 0 && flag == markedForDeletion)
            return 1;
    }
    // Looked at even when the service does not exist. The flags must equal the constant exactly;
    // the same bits with another one set give 0.
    CRegistryKey device(CStr(legacyRoot + name_ + u"\\0000").c_str());
    std::uint32_t statusFlags = 0;
    return device.ReadDword(u"StatusFlags", &statusFlags) != 0 && statusFlags == legacyMarkedForDeletion ? 1 : 0;
}

int CServiceControl::SetStartType(std::uint32_t value)
{
    if (Exists() == 0)
        return 0;
    CRegistryKey key(machine_.c_str(), servicesKey().c_str());
    // The answer is left aside, as it is 0 too when there was no mark; the read below tells
    // whether one is left.
    key.DeleteValue(u"DeleteFlag");
    // A mark that stays deletes the service at its next stop, whatever its start type.
    std::uint32_t flag = 0;
    if (key.ReadDword(u"DeleteFlag", &flag) != 0 && flag == markedForDeletion)
        return 0;
    return key.WriteDword(u"Start", value);
}

int CServiceControl::Disable()
{
    if (Exists() == 0)
        return 0;
    CRegistryKey key(machine_.c_str(), servicesKey().c_str());
    // Only the stored start type changes; a running service is not stopped.
    return key.WriteDword(u"Start", services::disabledStart);
}

int CServiceControl::LegacyKeyExists()
{
    CRegistryKey key(machine_.c_str(), legacyKey().c_str());
    key.SetAccess(CRegistryKey::readAccess);
    return key.Exists();
}

int CServiceControl::LegacyDeviceKeyExists()
{
    CRegistryKey key(CStr(legacyKey() + u"\\0000").c_str());
    key.SetAccess(CRegistryKey::readAccess);
    return key.Exists();
}

int CServiceControl::HasEnumEntries()
{
    CRegistryKey key(machine_.c_str(), CStr(servicesRoot + util::upperWide(name_) + u"\\Enum").c_str());
    std::uint32_t count = 0;
    // A missing value and a count of 0 both give 0.
    return key.ReadDword(u"Count", &count) != 0 && count != 0 ? 1 : 0;
}

int CServiceControl::RemoveLegacyDevice(const char16_t *className)
{
    if (name_.empty() || className == nullptr || *className == u'\0')
        return 0;
    const std::vector<std::u16string> guids = devices::classGuidsFromName(className, 5);
    // The class name only has to resolve to some GUID; the device to remove is named by the
    // service, not by the class.
    if (guids.empty())
        return 0;
    return devices::removeDevice(u"Root\\LEGACY_" + name_ + u"\\0000") ? 1 : 0;
}
