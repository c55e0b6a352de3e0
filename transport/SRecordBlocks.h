#pragma once

#include <cstdint>
#include <span>
#include <vector>

// An S-record image cut into its download blocks and checked whole once, so that the downloads of
// one image to several processors neither read nor check it again. Holds the positions only: the
// caller keeps the text alive and unchanged while the blocks are used. Read-only after
// construction, so downloads on several threads may share it.
class SRecordBlocks {
public:
    struct Block {
        uint32_t start;
        uint32_t length;
    };

    explicit SRecordBlocks(std::span<const unsigned char> text);

    // Whether the text read whole, each record well formed and rightly checksummed.
    bool whole() const { return whole_; }
    // Whether these are the blocks of exactly that text (the same bytes at the same place).
    bool cut(std::span<const unsigned char> text) const
    {
        return text.data() == text_.data() && text.size() == text_.size();
    }
    const std::vector<Block> &blocks() const { return blocks_; }

private:
    std::span<const unsigned char> text_;
    std::vector<Block> blocks_;
    bool whole_ = false;
};
