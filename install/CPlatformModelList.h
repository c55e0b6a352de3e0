#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The machine's model and name as the management service reports them, for the dependency check.
// A list that cannot connect keeps error code 11 and its text and matches no model.
class CPlatformModelList {
public:
    static constexpr std::size_t textLength = 256;
    static constexpr std::uint32_t connectError = 11;

    CPlatformModelList();
    virtual ~CPlatformModelList() = default;

    bool Connect();
    // Fills the entries from the service; 1.
    int Query();
    // 1 when an entry's model equals the text without regard to case, trailing blanks, tabs and
    // line ends dropped from both.
    int Match(const char16_t *model) const;
    // Move the cursor; false past the last entry.
    bool First();
    bool Next();
    // The current entry's model, then its name, each in a field of textLength characters.
    const char16_t *GetCurrentText() const { return text_; }
    std::uint32_t GetErrorCode() const { return errorCode_; }
    const char16_t *GetErrorText() const { return errorText_.c_str(); }

private:
    struct Entry {
        std::u16string model;
        std::u16string name;
    };
    bool show(std::size_t index);

    bool connected_ = false;
    std::vector<Entry> entries_;
    std::size_t cursor_ = 0;
    char16_t text_[2 * textLength] = {};
    std::uint32_t errorCode_ = 0;
    std::u16string errorText_;
};
