/*
 * Both operators pass their text to the virtual write and return the stream, so that calls can be
 * chained.
 */
#include "foundation/OutputStream.h"

#include <cstring>

namespace Common {

OutputStream &OutputStream::operator<<(const char *text)
{
    write(text, static_cast<int>(std::strlen(text)));
    return *this;
}

OutputStream &OutputStream::operator<<(const string &text)
{
    write(text.c_str(), text.size());
    return *this;
}

} // namespace Common
