#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace OstrelSim {

// A controller's reply, built from its payload record. A controller that numbers more drives than
// the record's legacy fields hold appends extended areas behind the record and names each one's
// byte position in the record's position field; the total-length field then tells the caller how
// long the whole reply is, so that a caller who sent the record's size asks again for all of it.
class ReplyBuffer {
public:
    template <class Record>
    explicit ReplyBuffer(const Record &record) : bytes_(sizeof record)
    {
        std::memcpy(bytes_.data(), &record, sizeof record);
    }

    struct Area {
        std::size_t positionField;
        std::size_t positionWidth; // 2 or 4 bytes, little-endian
        std::vector<uint8_t> bytes;
    };

    // Appends the areas in order, each naming its position in its position field.
    void appendAreas(std::initializer_list<Area> areas);
    // Stores the reply's length in the 32-bit little-endian field at `totalLengthField` and gives
    // the whole reply.
    const std::vector<uint8_t> &finish(std::size_t totalLengthField);

private:
    std::vector<uint8_t> bytes_;
};

} // namespace OstrelSim
