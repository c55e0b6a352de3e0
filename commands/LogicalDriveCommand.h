#pragma once

#include "commands/PayloadCommand.h"
#include "commands/TransferSize.h"
#include "core/UniqueIdTag.h"
#include "transport/BMICDevice.h"
#include "transport/BmicRequest.h"

#include <cstdint>

// A BMIC command addressed to one logical drive, made from a trait: the logical-drive number fills
// the request's drive field and the block address (0 but for reads and writes of the drive's
// data) its parameter. A sense probes for a longer reply only on a controller of more than 32
// logical or 128 physical drives, and ends with its own send, even after a probe whose reply
// fitted; a probe that failed ends the command. A refusal names the logical drive.
template <BmicTrait Trait>
class LogicalDriveCommand : public PayloadCommand<Trait> {
public:
    using typename PayloadCommand<Trait>::PayloadBuffer;

protected:
    LogicalDriveCommand(uint16_t logicalDrive, const PayloadBuffer &payload, uint32_t blockAddress, uint32_t direction,
                        uint32_t tag)
        : PayloadCommand<Trait>(payload),
          blockAddress_(blockAddress),
          logicalDrive_(logicalDrive),
          tag_(tag),
          direction_(direction)
    {
        this->nameSubject(Core::UniqueIdTag::kLogicalDrive, logicalDrive);
    }

    bool issue(BMICDevice &device, BmicRequest &request) override
    {
        request.direction = direction_;
        request.opcode = Trait::opcode;
        request.parameter = blockAddress_;
        request.index = logicalDrive_;
        request.data = nullptr;
        request.dataLength = 0;
        if (direction_ == TransferSize::senseDirection) {
            const TransferSize::Sizing sizing =
                TransferSize::sizeSensePayload<Trait>(device, request, this->payload(), hasExtendedLayout(device));
            // A failed probe fails the command: sending again would read into a payload of the
            // record's size a reply that the controller holds to be longer.
            if (sizing.endedWith) {
                return *sizing.endedWith;
            }
        }
        if (direction_ != TransferSize::noTransferDirection) {
            TransferSize::pointAt(request, this->payload());
        }
        request.tag = tag_;
        return device.send(request);
    }

private:
    static bool hasExtendedLayout(BMICDevice &device)
    {
        return device.getMaxLogicalDrives() > 32 || device.getMaxPhysicalDrives() > 128;
    }

    uint32_t blockAddress_;
    uint16_t logicalDrive_;
    uint32_t tag_;
    uint32_t direction_;
};

template <BmicTrait Trait>
class SenseLogicalDriveCommand : public LogicalDriveCommand<Trait> {
    using Base = LogicalDriveCommand<Trait>;

public:
    SenseLogicalDriveCommand(uint16_t logicalDrive, uint32_t blockAddress, uint32_t tag)
        : Base(logicalDrive, typename Base::PayloadBuffer(), blockAddress, TransferSize::senseDirection, tag)
    {
    }

protected:
    void postSend() override { this->convertPayload(false); }
};

template <BmicTrait Trait>
class SetLogicalDriveCommand : public LogicalDriveCommand<Trait> {
    using Base = LogicalDriveCommand<Trait>;

public:
    SetLogicalDriveCommand(uint16_t logicalDrive, const typename Base::PayloadBuffer &payload, uint32_t blockAddress,
                           uint32_t tag)
        : Base(logicalDrive, payload, blockAddress, TransferSize::setDirection, tag)
    {
    }

protected:
    void preSend() override { this->convertPayload(true); }
};

template <BmicTrait Trait>
class NoTransferLogicalDriveCommand : public LogicalDriveCommand<Trait> {
    using Base = LogicalDriveCommand<Trait>;

public:
    NoTransferLogicalDriveCommand(uint16_t logicalDrive, uint32_t blockAddress, uint32_t tag)
        : Base(logicalDrive, typename Base::PayloadBuffer(), blockAddress, TransferSize::noTransferDirection, tag)
    {
    }
};
