#include "platform/inf/InfFile.h"

#include "foundation/Utf.h"
#include "foundation/WideText.h"
#include "platform/files/WindowsPath.h"
#include "platform/inf/InfText.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace inf {

namespace {

bool isStringsSection(std::u16string_view name)
{
    return util::equalNoCase(name, u"Strings");
}

// "%name%" replaced by its string, "%%" by a percent sign; an unknown name stays as written.
std::u16string substituted(const std::u16string &text, const std::map<std::u16string, std::u16string> &strings)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find(u'%', i);
        const std::size_t close = open == std::u16string::npos ? open : text.find(u'%', open + 1);
        if (close == std::u16string::npos) {
            out.append(text, i, std::u16string::npos);
            break;
        }
        out.append(text, i, open - i);
        const std::u16string name = text.substr(open + 1, close - open - 1);
        const auto found = strings.find(util::lowerWide(name));
        if (name.empty())
            out.push_back(u'%');
        else if (found != strings.end())
            out += found->second;
        else
            out.append(text, open, close - open + 1);
        i = close + 1;
    }
    return out;
}

} // namespace

std::u16string InfLine::field(std::size_t index) const
{
    if (index == 0)
        return key;
    return index <= fields.size() ? fields[index - 1] : std::u16string();
}

std::unique_ptr<InfFile> InfFile::open(std::u16string_view path)
{
    const std::optional<std::string> name = util::exactU16toU8(path);
    if (!name)
        return nullptr;
    std::ifstream in(files::nativePath(*name), std::ios::binary);
    if (!in)
        return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(bytes);
}

std::unique_ptr<InfFile> InfFile::parse(std::string_view bytes)
{
    auto file = std::unique_ptr<InfFile>(new InfFile());
    Section *current = nullptr;
    for (const std::u16string &text : logicalLines(decodeInfText(bytes))) {
        if (text.front() == u'[') {
            const std::size_t close = text.find(u']');
            const std::vector<std::u16string> name =
                splitFields(text.substr(1, close == std::u16string::npos ? close : close - 1));
            current = &file->sectionNamed(name.empty() ? std::u16string() : name.front());
            continue;
        }
        if (current == nullptr)
            continue;
        const std::size_t separator = keySeparator(text);
        InfLine line;
        if (separator != std::u16string::npos) {
            const std::vector<std::u16string> key = splitFields(text.substr(0, separator));
            line.key = key.empty() ? std::u16string() : key.front();
            line.fields = splitFields(std::u16string_view(text).substr(separator + 1));
        } else {
            line.fields = splitFields(text);
        }
        current->lines.push_back(std::move(line));
    }
    file->substituteStrings();
    const InfLine *signature = file->line(u"Version", u"Signature");
    if (signature == nullptr || signature->field(1).empty())
        return nullptr;
    return file;
}

InfFile::Section &InfFile::sectionNamed(std::u16string_view name)
{
    for (Section &section : sections_)
        if (util::equalNoCase(section.name, name))
            return section;
    sections_.push_back(Section{std::u16string(name), {}});
    return sections_.back();
}

void InfFile::substituteStrings()
{
    std::map<std::u16string, std::u16string> strings;
    for (const Section &section : sections_)
        if (isStringsSection(section.name))
            for (const InfLine &line : section.lines)
                strings.emplace(util::lowerWide(line.key), line.field(1));
    for (Section &section : sections_) {
        if (isStringsSection(section.name))
            continue;
        for (InfLine &line : section.lines) {
            line.key = substituted(line.key, strings);
            for (std::u16string &field : line.fields)
                field = substituted(field, strings);
        }
    }
}

const std::vector<InfLine> *InfFile::section(std::u16string_view name) const
{
    for (const Section &section : sections_)
        if (util::equalNoCase(section.name, name))
            return &section.lines;
    return nullptr;
}

const InfLine *InfFile::line(std::u16string_view sectionName, std::u16string_view key) const
{
    const std::vector<InfLine> *lines = section(sectionName);
    if (lines == nullptr)
        return nullptr;
    for (const InfLine &line : *lines)
        if (util::equalNoCase(line.key, key))
            return &line;
    return nullptr;
}

std::vector<std::u16string> InfFile::sectionNames() const
{
    std::vector<std::u16string> names;
    for (const Section &section : sections_)
        names.push_back(section.name);
    return names;
}

} // namespace inf
