/*
 * Creates a uniquely named directory under the system temporary path with mkdtemp, and removes the
 * whole tree on destruction, ignoring errors.
 */
#include "tests/support/TemporaryDirectory.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace kinora::testing {

TemporaryDirectory::TemporaryDirectory()
{
    // mkdtemp rewrites the trailing X characters of this buffer in place, so the string becomes
    // the final path.
    std::string pattern = (std::filesystem::temp_directory_path() / "kinora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    m_path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace kinora::testing
