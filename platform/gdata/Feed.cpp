/*
 * Looks up a feed page's links by relation: link returns the first match in insertion order, and
 * nextURL reads the "next" address through it.
 */
#include "platform/gdata/Feed.h"

#include "platform/gdata/Namespaces.h"

namespace platform::gdata {

const Link* Feed::link(std::string_view rel) const
{
    for (const auto& candidate : m_links) {
        if (candidate.rel == rel)
            return &candidate;
    }
    return nullptr;
}

std::string Feed::nextURL() const
{
    const Link* next = link(kNextRel);
    return next ? next->href : std::string();
}

} // namespace platform::gdata
