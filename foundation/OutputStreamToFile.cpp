/*
 * Owns a C file handle, opened on construction and closed on destruction; a null handle marks a
 * failed open, and both write and the destructor test for it.
 */
#include "foundation/OutputStreamToFile.h"

#include "foundation/ModuleFileName.h"

namespace Common {

OutputStreamToFile::OutputStreamToFile(const string &path, const bool &append)
    : m_file(std::fopen(path.c_str(), append ? "ab" : "wb"))
{
}

OutputStreamToFile::OutputStreamToFile(const bool &append) : OutputStreamToFile(getModuleFileName() + ".log", append)
{
}

OutputStreamToFile::~OutputStreamToFile()
{
    if (m_file)
        std::fclose(m_file);
}

void OutputStreamToFile::write(const char *data, const int &length)
{
    if (!m_file || length <= 0)
        return;
    std::fwrite(data, 1, static_cast<std::size_t>(length), m_file);
    // Hands the bytes to the system at once, so they are not lost if the process crashes later.
    std::fflush(m_file);
}

} // namespace Common
