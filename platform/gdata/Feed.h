#pragma once

#include "platform/gdata/Entry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::gdata {

// One page of an Atom feed: its entries in document order, the total the service reports
// (openSearch:totalResults; absent when missing or not sensible) and its links, among
// them "next" for the following page.
class Feed {
public:
    const std::vector<std::shared_ptr<const Entry>>& entries() const { return m_entries; }
    void addEntry(std::shared_ptr<const Entry> entry) { m_entries.push_back(std::move(entry)); }

    std::optional<std::int64_t> totalResults() const { return m_totalResults; }
    void setTotalResults(std::optional<std::int64_t> v) { m_totalResults = v; }
    std::optional<std::int64_t> startIndex() const { return m_startIndex; }
    void setStartIndex(std::optional<std::int64_t> v) { m_startIndex = v; }
    std::optional<std::int64_t> itemsPerPage() const { return m_itemsPerPage; }
    void setItemsPerPage(std::optional<std::int64_t> v) { m_itemsPerPage = v; }

    const std::vector<Link>& links() const { return m_links; }
    void addLink(Link link) { m_links.push_back(std::move(link)); }
    // The first link with that relation, or null.
    const Link* link(std::string_view rel) const;
    // The address of the first "next" link, or empty when this is the last page.
    std::string nextURL() const;

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string v) { m_identifier = std::move(v); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string v) { m_title = std::move(v); }
    const std::string& etag() const { return m_etag; }
    void setETag(std::string v) { m_etag = std::move(v); }
    // The kind of the feed's entries, from the feed's kind category.
    EntryKind kind() const { return m_kind; }
    void setKind(EntryKind kind) { m_kind = kind; }

private:
    std::vector<std::shared_ptr<const Entry>> m_entries;
    std::optional<std::int64_t> m_totalResults;
    std::optional<std::int64_t> m_startIndex;
    std::optional<std::int64_t> m_itemsPerPage;
    std::vector<Link> m_links;
    std::string m_identifier;
    std::string m_title;
    std::string m_etag;
    EntryKind m_kind { EntryKind::Unknown };
};

} // namespace platform::gdata
