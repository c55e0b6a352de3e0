#pragma once

// A TRUE/FALSE attribute: its name and the two value constants, which are the name with
// ATTR_NAME_ replaced by ATTR_VALUE_ and _TRUE or _FALSE appended (a few flags say ENABLED and
// DISABLED instead). A private flag holds a pointer to one of these constants.
struct FlagAttribute {
    const char *name;
    const char *setValue;
    const char *clearValue;

    const char *valueFor(bool set) const { return set ? setValue : clearValue; }
};
