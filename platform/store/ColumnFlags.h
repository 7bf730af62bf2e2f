#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A fixed number of yes/no flags, one per column. The first 64 live inline, so that the
// objects of an ordinary entity need no allocation for them; any more go to the heap.
class ColumnFlags {
public:
    ColumnFlags() = default;
    explicit ColumnFlags(std::size_t count)
        : m_more(count > kInline ? count - kInline : 0, false)
        , m_count(count)
    {
    }

    std::size_t size() const { return m_count; }
    bool operator[](std::size_t index) const
    {
        assert(index < m_count);
        return index < kInline ? ((m_inline >> index) & 1) != 0 : m_more[index - kInline];
    }
    void set(std::size_t index)
    {
        assert(index < m_count);
        if (index < kInline)
            m_inline |= std::uint64_t { 1 } << index;
        else
            m_more[index - kInline] = true;
    }
    bool any() const { return m_inline != 0 || std::find(m_more.begin(), m_more.end(), true) != m_more.end(); }
    void clear()
    {
        m_inline = 0;
        std::fill(m_more.begin(), m_more.end(), false);
    }

private:
    static constexpr std::size_t kInline = 64;
    std::uint64_t m_inline { 0 };
    std::vector<bool> m_more;
    std::size_t m_count { 0 };
};

} // namespace platform
