#pragma once

#include "core/Device.h"

#include <string>
#include <vector>

// The processors that a flash run sent the image to, each as it was before its flash. The outcome
// of the run is read over every one of them, whatever it answers after its reset: it is found again
// by its WWID (at whatever number or place), else at its unique id as the same product (the products
// whose WWID changes over a reset), and must run the offered version as the product it was.
class FlashedProcessors {
public:
    struct Processor {
        std::string uniqueId;
        std::string wwid;
        std::string productId; // without its blanks
        std::string port;      // its active path's, where it has one
        std::string box;
    };

    static Processor of(const Core::DevicePtr &sep);
    // "The Qev26 processor with WWID 5000C50010A1C000 (port 1E, box 1)".
    static std::string name(const Processor &processor);
    // The first of the lines, and how many more there are where they can be read.
    static std::string firstOf(const std::vector<std::string> &lines, const std::string &where);

    void clear() { processors_.clear(); }
    void add(const Core::DevicePtr &sep) { processors_.push_back(of(sep)); }
    // Those of the processors not found among the processors given.
    std::vector<Processor> missingFrom(const Core::DeviceList &seps) const;
    // One line for each processor that does not run the offered version as the product it was:
    // found as another product, at another revision, or not found among the processors given.
    std::vector<std::string> answeringOtherwise(const Core::DeviceList &seps, const std::string &offered) const;

private:
    std::vector<Processor> processors_;
};
