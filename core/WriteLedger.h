#pragma once

#include "core/DevicePtr.h"
#include "foundation/String.h"

#include <vector>

namespace Core {

// What devices took of the write operations this thread is performing. Perform opens a scope
// around each write operation's visit that asks for it; the transport notes each request that
// changes a device (a BMIC or SCSI command that carries data to it, or a write command without
// data, such as a state bypass, a lock or a reset) and that the device took or answered without refusing it (a failing command status alone does
// not say that nothing was done), and a note counts in every scope open on the thread; notes of
// other threads count in none. A write operation that does not answer success after a device took one of its
// writes has left the device changed while the tree still shows it as before: Perform logs what
// was taken and hands the root of the device's tree, as it was before the operation ran, to the
// refresh that the layers above install (a reenumeration),
// so that the next plan or caller starts from what the controller holds. That is
// done once, by the outermost write operation on the thread, after it gave the tree lock back. The answer
// stays as the operation gave it. Until a refresh is installed, only the log line is written.
// A write that a device refused with a target status is noted too, so that a write whose plan the
// device may have refused for another host's change (a logical drive's configuration) can ask for
// the refresh.
class WriteLedger {
public:
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

        const std::vector<Common::string> &Taken() const { return taken_; }
        // The requests a device refused while the scope was open, each with its status.
        const std::vector<Common::string> &Refused() const { return refused_; }
        // The unique id of the device whose read each refused request was, in the same order; empty
        // where the request went through a facet that is no device of the tree.
        const std::vector<Common::string> &RefusingDevices() const { return refusing_; }
        // The writes a device refused with a target status while the scope was open.
        const std::vector<Common::string> &RefusedWrites() const { return refusedWrites_; }
        bool RefreshRequired() const { return refreshRequired_; }
        // No other scope was open on the thread when this one opened.
        bool IsOutermost() const;

    private:
        friend class WriteLedger;
        std::vector<Common::string> taken_;
        std::vector<Common::string> refused_;
        std::vector<Common::string> refusing_;
        std::vector<Common::string> refusedWrites_;
        bool refreshRequired_ = false;
    };

    using Refresh = void (*)(const DevicePtr &device);

    // Adds the description of a taken write to every scope open on this thread.
    static void Note(const Common::string &what);
    // Whether a scope is open on this thread, so that a note counts anywhere.
    static bool Listening();
    // Adds the description of a BMIC read that a device refused (its caller goes without the
    // reply), with the unique id of the device whose read it was, to every scope open on this thread.
    static void NoteRefusal(const Common::string &what, const Common::string &device = Common::string());
    // Adds the description of a write that a device refused with a target status to every scope
    // open on this thread.
    static void NoteRefusedWrite(const Common::string &what);
    // Asks every scope open on this thread for the refresh after a failure even without a taken
    // write: the operation's own rediscovery read less than the controller holds.
    static void RequireRefresh();
    // Installed when the module starts (tests install their own); null removes it.
    static void SetRefresh(Refresh refresh);
    // Logs the writes the scope holds under the operation's name and refreshes from the device given.
    static void AfterPartialWrite(const DevicePtr &device, const Common::string &operationName, const Scope &scope);
};

} // namespace Core
