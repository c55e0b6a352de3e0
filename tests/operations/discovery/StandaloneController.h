#pragma once

// An array controller outside any tree and without a library handle, for the attribute groups
// that only read replies and write attributes.

#include "operations/common/ControllerVocabulary.h"

#include "schema/ArrayController.h"

#include <string>

namespace DiscoveryScene {

class StandaloneController {
public:
    explicit StandaloneController(const char *location = ATTR_VALUE_LOCATION_LOCAL);

    Schema::ArrayController &operator*() const { return *controller_; }
    Schema::ArrayController *operator->() const { return controller_.get(); }

    void set(const char *name, const char *value);
    void setPrivate(const char *name, const char *value);
    // The attribute's text, or "(absent)".
    std::string text(const char *name) const;
    std::string privateText(const char *name) const;

private:
    Common::shared_ptr<Schema::ArrayController> controller_;
};

} // namespace DiscoveryScene
