#pragma once

#include "commands/DriveMap.h"

#include <cstdint>
#include <cstring>

// A drive map or per-drive array bound to one field of a payload record. T is the payload buffer
// type, Common::copy_ptr of the record. A field exists in a legacy layout at fixed offsets, and
// for larger controllers in an extended layout whose place the payload holds in a position
// field; each family chooses the layout from the controller's limits when it is built, reads its
// field out of a reply and stores it back into an outgoing payload. Positions read from a payload
// are checked against its length: a field that would not lie inside is neither read nor written.
template <class T>
class DriveMapTemplateBase : public DriveMap {
public:
    using PayloadBuffer = T;

    // Zeroes the areas of an outgoing payload that the chosen layout supersedes.
    virtual void ClearUnusedAreas(unsigned char *payload, uint32_t payloadLength) const = 0;

    // Clears the superseded areas, then writes the map at its field.
    virtual void Store(T &payload) const
    {
        unsigned char *bytes = bytesOf(payload);
        ClearUnusedAreas(bytes, payload.length());
        if (unsigned char *field = Locate(bytes, payload.length())) {
            CopyTo(field);
        }
    }

protected:
    struct Layout {
        uint32_t offset;
        uint32_t byteLength;
        bool integerField;
        uint8_t pointerWidth; // 0 in a legacy layout
    };

    // An empty map of the layout.
    explicit DriveMapTemplateBase(const Layout &layout)
    {
        Apply(layout);
        Allocate();
    }
    // The layout's field read out of a reply.
    DriveMapTemplateBase(const Layout &layout, const T &payload) : DriveMapTemplateBase(layout) { LoadFrom(payload); }
    // Another map's bytes under the layout; callers pass a map sized for the same controller.
    DriveMapTemplateBase(const Layout &layout, const DriveMap &other) : DriveMap(other) { Apply(layout); }

    bool IsExtended() const { return PointerWidth() != 0; }

    static unsigned char *bytesOf(const T &payload) { return reinterpret_cast<unsigned char *>(payload.get()); }

    static void ZeroArea(unsigned char *payload, uint32_t payloadLength, uint64_t offset, uint64_t size)
    {
        if (Fits(offset, size, payloadLength)) {
            std::memset(payload + offset, 0, size);
        }
    }

private:
    void Apply(const Layout &layout)
    {
        SetLayout(layout.offset, layout.byteLength, layout.integerField, layout.pointerWidth);
    }
};
