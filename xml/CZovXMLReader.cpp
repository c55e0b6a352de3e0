#include "xml/CZovXMLReader.h"

#include "foundation/Utf.h"
#include "foundation/WideText.h"
#include "platform/files/WindowsPath.h"
#include "xml/Expat.h"
#include "xml/ShiftJisEncoding.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the handlers share during one parse.
struct ParseState {
    XML_Parser parser = nullptr;
    CZovXMLNode *current = nullptr;
    bool textExpected = true;
    bool inCdata = false;
    bool firstText = false;
    bool failed = false;
    CZovXMLNode *lastText = nullptr;
    // A text node that found its element's first child taken: it stays outside the tree, takes
    // the runs appended to it, and is freed here.
    std::unique_ptr<CZovXMLNode> detachedText;
};

const char16_t *wide(const XML_Char *text)
{
    return reinterpret_cast<const char16_t *>(text);
}

// The handlers run inside the parser's C frames, which no exception may cross: a failure stops
// the parse instead, and the parse then fails.
template <typename Work>
void guarded(void *data, Work work)
{
    ParseState &state = *static_cast<ParseState *>(data);
    if (state.failed)
        return;
    try {
        work(state);
    } catch (...) {
        state.failed = true;
        XML_StopParser(state.parser, XML_FALSE);
    }
}

// Text with an unpaired surrogate, which expat's UTF-16 reading lets through, stops the parse: no
// name or text of the tree may be one that no conversion can carry.
void requireWellFormed(std::u16string_view text)
{
    if (!util::isWellFormedUtf16(text))
        throw std::invalid_argument("text that is not well-formed UTF-16");
}

// Links a new element or CDATA node: the first child of the current node, or right behind that
// first child.
void attach(ParseState &state, std::unique_ptr<CZovXMLNode> node)
{
    CZovXMLNode *raw = node.get();
    CZovXMLNode *first = state.current->GetFirstChild();
    if (first != nullptr)
        first->AddSibling(node, true);
    else
        state.current->SetFirstChild(node);
    state.current = raw;
}

void onStartElement(void *data, const XML_Char *name, const XML_Char **attributes)
{
    guarded(data, [&](ParseState &state) {
        requireWellFormed(wide(name));
        for (const XML_Char **attribute = attributes; *attribute != nullptr; ++attribute)
            requireWellFormed(wide(*attribute));
        state.textExpected = true;
        state.firstText = true;
        attach(state, std::make_unique<CZovXMLNode>(wide(name), reinterpret_cast<const char16_t *const *>(attributes),
                                                    CZovXMLNode::Element));
    });
}

void onEndElement(void *data, const XML_Char *)
{
    guarded(data, [](ParseState &state) {
        if (state.current->GetParent() != nullptr)
            state.current = state.current->GetParent();
    });
}

void startText(ParseState &state, const char16_t *run, int length)
{
    if (util::isWideSpace(run[0])) {
        state.textExpected = false;
        return;
    }
    auto node = std::make_unique<CZovXMLNode>(u"#TEXT", nullptr, CZovXMLNode::CharacterData);
    node->SetText(run, static_cast<std::size_t>(length));
    state.lastText = node.get();
    state.firstText = false;
    if (state.current->SetFirstChild(node))
        state.detachedText.reset();
    else
        state.detachedText = std::move(node);
}

void onCharacterData(void *data, const XML_Char *text, int length)
{
    guarded(data, [&](ParseState &state) {
        const char16_t *run = wide(text);
        if (length <= 0)
            return;
        requireWellFormed(std::u16string_view(run, static_cast<std::size_t>(length)));
        if (state.inCdata) {
            state.current->AppendText(run, static_cast<std::size_t>(length));
            return;
        }
        if (!state.textExpected)
            return;
        if (state.firstText) {
            startText(state, run, length);
            return;
        }
        if (!util::isWideSpace(run[0]) && state.lastText != nullptr)
            state.lastText->AppendText(run, static_cast<std::size_t>(length));
    });
}

void onStartCdata(void *data)
{
    guarded(data, [](ParseState &state) {
        state.textExpected = true;
        state.inCdata = true;
        attach(state, std::make_unique<CZovXMLNode>(u"#CDATA", nullptr, CZovXMLNode::CharacterData));
    });
}

void onEndCdata(void *data)
{
    guarded(data, [](ParseState &state) {
        state.inCdata = false;
        state.textExpected = false;
        if (state.current->GetParent() != nullptr)
            state.current = state.current->GetParent();
    });
}

int onUnknownEncoding(void *, const XML_Char *name, XML_Encoding *info)
{
    return xml::fillShiftJisEncoding(name, info);
}

struct ParserDeleter {
    void operator()(XML_ParserStruct *parser) const { XML_ParserFree(parser); }
};

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// Reads the whole file in one piece; 0, or the load code of what went wrong.
int readWhole(const char16_t *path, std::vector<char> &content)
{
    // A name that is not well-formed text names no file.
    const std::optional<std::string> narrow = util::exactU16toU8(path);
    if (!narrow)
        return CZovXMLReader::CannotOpen;
    const std::string name = files::nativePath(*narrow);
    // A pipe or a device in the package folder must not hold the run: the open does not wait, and
    // only a regular file is read.
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (descriptor >= 0)
            ::close(descriptor);
        return CZovXMLReader::CannotOpen;
    }
    // Sized before the read: a file past the bound (a sparse one takes no room on the disk) would
    // otherwise cost its whole size in memory before the parser could refuse it.
    if (static_cast<std::uintmax_t>(status.st_size) > CZovXMLReader::largestFile) {
        ::close(descriptor);
        return CZovXMLReader::ReadFailed;
    }
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(descriptor, "rb"));
    if (!file) {
        ::close(descriptor);
        return CZovXMLReader::CannotOpen;
    }
    // The size that was checked: a file that grows meanwhile is read only that far.
    content.resize(static_cast<std::size_t>(status.st_size));
    if (std::fread(content.data(), 1, content.size(), file.get()) != content.size())
        return CZovXMLReader::ReadFailed;
    return CZovXMLReader::Loaded;
}

} // namespace

CZovXMLReader::CZovXMLReader()
{
    Reset();
}

CZovXMLReader::~CZovXMLReader()
{
    Clear();
}

void CZovXMLReader::Reset()
{
    if (root_ || parsed_)
        Clear();
    root_ = std::make_unique<CZovXMLNode>(u"#DOCROOT", nullptr, CZovXMLNode::Element);
}

void CZovXMLReader::Clear()
{
    root_.reset();
    encoding_.reset();
    parsed_ = false;
}

void CZovXMLReader::SetEncoding(const char16_t *name)
{
    if (name == nullptr)
        encoding_.reset();
    else
        encoding_.emplace(name);
}

CZovXMLNode *CZovXMLReader::FindNode(CZovXMLNode *parent, const char16_t *name, const char16_t *attributeName,
                                     const char16_t *attributeValue) const
{
    if (!parsed_ || name == nullptr)
        return nullptr;
    if (parent == nullptr)
        parent = root_.get();
    const bool byAttribute = attributeName != nullptr && attributeValue != nullptr;
    for (CZovXMLNode *node = parent->GetFirstChild(); node != nullptr; node = node->GetNextSibling()) {
        if (std::u16string_view(node->GetName()) != name)
            continue;
        if (!byAttribute)
            return node;
        const char16_t *value = node->GetAttribute(attributeName);
        if (value != nullptr && util::equalNoCase(value, attributeValue))
            return node;
    }
    return nullptr;
}

int CZovXMLReader::LoadFile(const char16_t *path)
{
    try {
        Reset();
        if (parsed_)
            return AlreadyParsed;
        if (!root_)
            return NoRoot;
        if (path == nullptr)
            return CannotOpen;
        std::vector<char> content;
        if (const int code = readWhole(path, content); code != Loaded)
            return code;
        if (!Parse(content.data(), content.size()))
            return ParseFailed;
        parsed_ = true;
        return Loaded;
    } catch (...) {
        return ReadFailed;
    }
}

int CZovXMLReader::LoadBuffer(const char *buffer, std::size_t length)
{
    try {
        Reset();
        if (!Parse(buffer, length))
            return ParseFailed;
        parsed_ = true;
        return Loaded;
    } catch (...) {
        return ParseFailed;
    }
}

bool CZovXMLReader::Parse(const char *buffer, std::size_t length)
{
    if (!root_ || length > static_cast<std::size_t>(INT_MAX))
        return false;
    const XML_Char *encoding = encoding_ ? reinterpret_cast<const XML_Char *>(encoding_->c_str()) : nullptr;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(encoding));
    if (!parser)
        return false;
    ParseState state;
    state.parser = parser.get();
    state.current = root_.get();
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onStartElement, onEndElement);
    XML_SetCharacterDataHandler(parser.get(), onCharacterData);
    XML_SetCdataSectionHandler(parser.get(), onStartCdata, onEndCdata);
    XML_SetUnknownEncodingHandler(parser.get(), onUnknownEncoding, nullptr);
    const XML_Status status = XML_Parse(parser.get(), buffer, static_cast<int>(length), XML_TRUE);
    return status == XML_STATUS_OK && !state.failed;
}
