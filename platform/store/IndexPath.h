#pragma once

#include <cstddef>
#include <ostream>

namespace platform {

// A position in a sectioned list. Live lists without sections use section 0.
struct IndexPath {
    std::size_t section { 0 };
    std::size_t row { 0 };
    bool operator==(const IndexPath&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const IndexPath& path)
{
    return out << "[" << path.section << ", " << path.row << "]";
}

} // namespace platform
