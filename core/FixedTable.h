#pragma once

#include <array>

namespace Core {

// Rows of a process-wide registration table of fixed capacity, filled in order and never removed by
// the product (only tests clear a table). Appending to a full table is refused, never written past
// its rows.
template <class Row, int Capacity>
class FixedTable {
public:
    bool full() const { return count_ >= Capacity; }
    int count() const { return count_; }
    Row *begin() { return rows_.data(); }
    Row *end() { return rows_.data() + count_; }
    Row &operator[](int index) { return rows_[index]; }

    // False when the table is full.
    bool append(Row row)
    {
        if (full())
            return false;
        rows_[count_++] = std::move(row);
        return true;
    }

    // Tests only: every row back to its default, releasing what the rows own.
    void clear()
    {
        for (int i = 0; i < count_; ++i)
            rows_[i] = Row{};
        count_ = 0;
    }

private:
    std::array<Row, Capacity> rows_{};
    int count_ = 0;
};

} // namespace Core
