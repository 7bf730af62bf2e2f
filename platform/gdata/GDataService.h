#pragma once

#include "platform/foundation/Result.h"
#include "platform/gdata/Authorizer.h"
#include "platform/gdata/Entry.h"
#include "platform/gdata/Feed.h"
#include "platform/gdata/Query.h"
#include "platform/gdata/ServiceTicket.h"
#include "platform/net/HttpResponse.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::net {
class HttpFetcher;
}

namespace platform::gdata {

namespace detail {
class ResponseCache;
}

// A client of the video service's Atom feed interface, version 2. One object per client
// configuration; it lives as long as its owner keeps it (the app keeps four for the
// process).
//
// Every request carries "GData-Version: 2.0", "X-GData-Key: key=<developer key>" when
// the configuration has a key, and the authorizer's "Authorization" when it has one.
// Posts carry "Content-Type: application/atom+xml; charset=utf-8" and "Accept:
// application/atom+xml, text/xml"; deletes carry "If-Match" with the entry's entity tag.
// One request fetches one page: next links are never followed by the client.
//
// Addresses often come from documents (next, edit and content links). With an address
// filter set, a request whose address it refuses fails with kRefusedAddressErrorCode and
// nothing is sent, so the key and the authorization reach only the hosts it accepts.
//
// With response caching on, each answer that carried an "ETag" is kept (by address) and
// the next fetch of that address sends "If-None-Match"; a 304 answer is then served from
// the kept copy.
//
// Requests run on the HTTP fetcher's workers with its automatic retry of transient
// failures; bodies are parsed on the main thread. Call everything on the main thread;
// completions run there. Errors: the HTTP status as code with any JSON body under
// "json" (net/HttpError.h), transport errors, or kParseErrorDomain for a body that is
// not the expected Atom document.
class GDataService : public std::enable_shared_from_this<GDataService> {
public:
    struct Configuration {
        // Sent as "X-GData-Key: key=<developerKey>" when not empty.
        std::string developerKey;
        bool cachesResponses { false };
        // Automatic retry of transient failures.
        bool retriesRequests { true };
        // Sent as "User-Agent" when not empty.
        std::string userAgent;
    };

    using FeedCompletion = std::function<void(Result<std::shared_ptr<Feed>>)>;
    using EntryCompletion = std::function<void(Result<std::shared_ptr<Entry>>)>;
    using DeleteCompletion = std::function<void(Status)>;
    // Whether a request may go to an address; asked on the main thread for every request.
    using AddressFilter = std::function<bool(const std::string& url)>;

    // fetcher: the fetcher to run requests on (net::HttpFetcher::shared() when null); it
    // must outlive the service.
    static std::shared_ptr<GDataService> create(Configuration, net::HttpFetcher* fetcher = nullptr);
    ~GDataService();
    GDataService(const GDataService&) = delete;
    GDataService& operator=(const GDataService&) = delete;

    const Configuration& configuration() const { return m_configuration; }
    void setDeveloperKey(std::string key) { m_configuration.developerKey = std::move(key); }

    // The account authorization, or null for unsigned requests.
    std::shared_ptr<Authorizer> authorizer() const { return m_authorizer; }
    void setAuthorizer(std::shared_ptr<Authorizer> authorizer) { m_authorizer = std::move(authorizer); }

    void setAddressFilter(AddressFilter filter) { m_addressFilter = std::move(filter); }

    bool shouldCacheResponseData() const { return m_configuration.cachesResponses; }
    // Turning caching off also forgets what was kept.
    void setShouldCacheResponseData(bool);
    void clearResponseCache();

    // GET a feed page (the query's full address) or an address as given.
    std::shared_ptr<ServiceTicket> fetchFeed(const Query&, FeedCompletion);
    std::shared_ptr<ServiceTicket> fetchFeed(const std::string& url, FeedCompletion);
    // GET one entry (a single video, a profile).
    std::shared_ptr<ServiceTicket> fetchEntry(const std::string& url, EntryCompletion);
    // POST an entry to a feed; the completion gets the entry the service created.
    std::shared_ptr<ServiceTicket> insertEntry(const Entry&, const std::string& feedURL, EntryCompletion);
    // DELETE an entry at its edit link, with "If-Match" and its entity tag. An entry
    // without an edit link fails at once (on the next turn of the main loop).
    std::shared_ptr<ServiceTicket> deleteEntry(const Entry&, DeleteCompletion);

private:
    GDataService(Configuration, net::HttpFetcher*);

    using ResponseCompletion = std::function<void(Result<net::HttpResponse>)>;
    // GET through the response cache when it is on.
    std::shared_ptr<ServiceTicket> get(const std::string& url, ResponseCompletion);
    // Adds the standard headers, asks the authorizer, and fetches.
    std::shared_ptr<ServiceTicket> send(net::HttpRequest, ResponseCompletion);
    void dispatch(const std::shared_ptr<ServiceTicket>&, net::HttpRequest, ResponseCompletion);
    void addStandardHeaders(net::HttpRequest&) const;
    // A ticket whose completion gets the error on the next turn of the main loop.
    static std::shared_ptr<ServiceTicket> failSoon(Error, ResponseCompletion);

    Configuration m_configuration;
    net::HttpFetcher* m_fetcher;
    std::shared_ptr<Authorizer> m_authorizer;
    AddressFilter m_addressFilter;
    std::unique_ptr<detail::ResponseCache> m_cache;
};

} // namespace platform::gdata
