/*
 * Collects the host bus adapters during construction; visit fills both record maps together, and
 * the getters read them by handle.
 */
#include "transport/enumerators/HostBusAdapterIterator.h"

HostBusAdapterIterator::HostBusAdapterIterator()
{
    if (!libraryReady())
        return;
    enumerateCollection(OSTREL_CLASS_HOST_BUS_ADAPTERS, [this](void *child) { visit(child); });
}

void HostBusAdapterIterator::visit(void *adapter)
{
    OSTREL_HOST_DEVICE_INFO host;
    OSTREL_FIBRE_DEVICE_INFO fibre;
    // Both reads come before keep, so an adapter with just one readable record is left out and no
    // map gets a lone entry.
    if (!readInfo(adapter, OSTREL_INFO_HOST_DEVICE, &host, sizeof host) ||
        !readInfo(adapter, OSTREL_INFO_FIBRE_DEVICE, &fibre, sizeof fibre))
        return;
    keep(adapter);
    fibreInfo_[adapter] = fibre;
    hostInfo_[adapter] = host;
}

OSTREL_FIBRE_DEVICE_INFO HostBusAdapterIterator::getFibreDeviceInfo(void *handle) const
{
    return keptRecord(fibreInfo_, handle);
}

OSTREL_HOST_DEVICE_INFO HostBusAdapterIterator::getHostDeviceInfo(void *handle) const
{
    return keptRecord(hostInfo_, handle);
}
