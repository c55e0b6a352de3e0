#pragma once

#include "foundation/String.h"

// The firmware versions of one kind of subcomponent as one text, each numbered from 1:
// "(1) 1.10, (2) 1.12". Empty versions are not counted.
class VersionText {
public:
    void add(const Common::string &version);
    const Common::string &text() const { return text_; }
    bool empty() const { return text_.empty(); }

private:
    Common::string text_;
    unsigned count_ = 0;
};
