#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace inf {

// One line of a section: its key (empty when the line has none) and its fields, with quotes
// removed and "%name%" references replaced from the "Strings" section.
struct InfLine {
    std::u16string key;
    std::vector<std::u16string> fields;

    // Field 0 is the key; fields count from 1; a field past the last is empty.
    std::u16string field(std::size_t index) const;
    std::size_t fieldCount() const { return fields.size(); }
};

// Stands in for the system's INF reader over real INF text: sections in brackets, "key = field,
// field" lines, quoted fields with doubled quotes, ";" comments, lines continued by a trailing
// backslash, and "%name%" references to the "Strings" section ("%%" is a percent sign). The text
// is UTF-16 with its byte-order mark, or 8-bit: UTF-8 when it is valid UTF-8, else Latin-1.
// Section and key names compare without regard to case; sections of the same name are one.
class InfFile {
public:
    // A file at a system path; null when it cannot be read or has no "Signature" in its "Version"
    // section, as the system refuses such a file as a Windows-4 style INF.
    static std::unique_ptr<InfFile> open(std::u16string_view path);
    // The same from bytes in memory.
    static std::unique_ptr<InfFile> parse(std::string_view bytes);

    // The section's lines, or null when the file has no such section.
    const std::vector<InfLine> *section(std::u16string_view name) const;
    // The first line of the section with that key, or null.
    const InfLine *line(std::u16string_view section, std::u16string_view key) const;
    // The section names in the order they first appear.
    std::vector<std::u16string> sectionNames() const;

private:
    struct Section {
        std::u16string name;
        std::vector<InfLine> lines;
    };

    void substituteStrings();
    Section &sectionNamed(std::u16string_view name);

    std::vector<Section> sections_;
};

} // namespace inf
