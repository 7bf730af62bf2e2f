/*
 * Implements Entry's derived accessors: the date setters keep both the parsed date and the raw
 * text, and lookups scan links and feed links in document order, returning the first match.
 */
#include "platform/gdata/Entry.h"

#include "platform/gdata/Namespaces.h"
#include "platform/gdata/detail/AtomDate.h"

namespace platform::gdata {

void Entry::setPublished(std::string text)
{
    // Parse before the text is moved on the next line; a malformed date leaves the parsed value
    // absent but the raw text kept.
    m_published = detail::parseAtomDate(text);
    m_publishedText = std::move(text);
}

void Entry::setUpdated(std::string text)
{
    m_updated = detail::parseAtomDate(text);
    m_updatedText = std::move(text);
}

void Entry::setUploaded(std::string text)
{
    m_uploaded = detail::parseAtomDate(text);
    m_uploadedText = std::move(text);
}

const Link* Entry::link(std::string_view rel) const
{
    for (const auto& candidate : m_links) {
        if (candidate.rel == rel)
            return &candidate;
    }
    return nullptr;
}

std::string Entry::editURL() const
{
    const Link* edit = link(kEditRel);
    return edit ? edit->href : std::string();
}

std::optional<std::int64_t> Entry::firstFeedLinkCountHint() const
{
    // Only the first feed link is consulted, and its hint may itself be absent.
    return m_feedLinks.empty() ? std::nullopt : m_feedLinks.front().countHint;
}

std::optional<std::int64_t> Entry::uploadsCountHint() const
{
    for (const auto& feedLink : m_feedLinks) {
        if (feedLink.rel == kUserUploadsRel)
            return feedLink.countHint;
    }
    return std::nullopt;
}

std::string Entry::commentID() const
{
    static constexpr std::string_view marker = ":comment:";
    const auto at = m_identifier.find(marker);
    // An id ending in ":comment:abc" yields "abc"; an id without the marker yields empty.
    return at == std::string::npos ? std::string() : m_identifier.substr(at + marker.size());
}

std::shared_ptr<const Entry> Entry::inlineVideo() const
{
    const Link* video = link(kVideoRel);
    return video ? video->inlineEntry : nullptr;
}

std::string Entry::userIDAfterPrefix(std::string_view uri, std::string_view prefix)
{
    // An empty prefix yields empty instead of the whole uri.
    if (prefix.empty() || !uri.starts_with(prefix))
        return {};
    return std::string(uri.substr(prefix.size()));
}

std::string Entry::userIDAfterMarker(std::string_view uri, std::string_view marker)
{
    // An empty marker counts as not found; find would otherwise match at zero and return the whole
    // uri.
    const auto at = marker.empty() ? std::string_view::npos : uri.find(marker);
    if (at == std::string_view::npos)
        return {};
    return std::string(uri.substr(at + marker.size()));
}

} // namespace platform::gdata
