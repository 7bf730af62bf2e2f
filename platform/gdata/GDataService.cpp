/*
 * Sends the service's HTTP requests and turns the answers into feeds, entries or statuses. Public
 * calls build a request and pass it through get (GETs only, adding the conditional-request cache)
 * and then send. send applies the address filter, the standard headers and the authorizer before
 * dispatch hands the request to the fetcher. Each completion is wrapped so that a cancelled ticket
 * drops the answer, and a failure status gains the reasons from the service's "errors" document.
 * failSoon and a failing authorizer report on a later main-loop turn instead of inside the call.
 */
#include "platform/gdata/GDataService.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/gdata/AtomParser.h"
#include "platform/gdata/EntrySerializer.h"
#include "platform/gdata/GDataError.h"
#include "platform/gdata/detail/ResponseCache.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpFetcher.h"

namespace platform::gdata {

namespace {

// Takes the node's whole text, turns control characters (tabs, newlines) into spaces, then trims
// spaces at both ends; for example "\n  quota \n" gives "quota". Inner spaces are kept.
std::string textOf(xmlNode* node)
{
    XmlCharPtr text(xmlNodeGetContent(node));
    std::string value = text ? reinterpret_cast<const char*>(text.get()) : "";
    for (auto& c : value) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    const auto first = value.find_first_not_of(' ');
    const auto last = value.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

// The reasons a GData "errors" document gives (each error's internalReason, else its
// code), joined; empty when the body is not such a document.
std::string reasonsOfErrorsDocument(const std::string& body)
{
    // No document type at all: its entities are nothing a message needs.
    if (body.find("<!DOCTYPE") != std::string::npos)
        return {};
    XmlDocPtr document(xmlReadMemory(body.data(), static_cast<int>(body.size()), "errors.xml", nullptr, kSafeXmlParseOptions));
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    // Only the local name of the root is compared; the namespace is not checked.
    if (!root || xmlStrcmp(root->name, reinterpret_cast<const xmlChar*>("errors")) != 0)
        return {};
    std::string reasons;
    for (xmlNode* error = root->children; error; error = error->next) {
        // Skips text, comments and elements other than error among the root's children.
        if (error->type != XML_ELEMENT_NODE || xmlStrcmp(error->name, reinterpret_cast<const xmlChar*>("error")) != 0)
            continue;
        std::string reason, code;
        for (xmlNode* field = error->children; field; field = field->next) {
            if (field->type != XML_ELEMENT_NODE)
                continue;
            if (xmlStrcmp(field->name, reinterpret_cast<const xmlChar*>("internalReason")) == 0)
                reason = textOf(field);
            else if (xmlStrcmp(field->name, reinterpret_cast<const xmlChar*>("code")) == 0)
                code = textOf(field);
        }
        // internalReason wins over code; an error with neither adds nothing, and multiple reasons
        // are joined with "; ".
        const auto& said = reason.empty() ? code : reason;
        if (!said.empty())
            reasons += (reasons.empty() ? "" : "; ") + said;
    }
    // Caps the joined reasons at 300 bytes.
    return reasons.substr(0, 300);
}

// A failure status's error with the service's own words in its description, when the
// body is the GData "errors" document that words them.
Result<net::HttpResponse> withServiceReason(Result<net::HttpResponse> result)
{
    // Successes and errors other than HTTP status errors pass through untouched.
    if (result.ok() || !net::isHttpStatusError(result.error()))
        return result;
    Error error = result.error();
    // The failed response's body travels in the error's userInfo under kBodyErrorKey; without it
    // the error is kept as it is.
    const auto body = error.userInfo().find(net::kBodyErrorKey);
    if (body == error.userInfo().end())
        return result;
    const auto reasons = reasonsOfErrorsDocument(body->second.stringValue());
    if (reasons.empty())
        return result;
    std::string description = error.localizedDescription();
    // Trailing periods are dropped before appending, so "Forbidden." with reasons "quotaExceeded"
    // reads "Forbidden: quotaExceeded".
    while (!description.empty() && description.back() == '.')
        description.pop_back();
    error.userInfo()[kLocalizedDescriptionKey] = Value(description + ": " + reasons);
    return error;
}

} // namespace

std::shared_ptr<GDataService> GDataService::create(Configuration configuration, net::HttpFetcher* fetcher)
{
    // The constructor is private, so every service is owned by a shared_ptr; weak_from_this in
    // send, get and dispatch depends on this. A null fetcher falls back to the shared one.
    return std::shared_ptr<GDataService>(new GDataService(std::move(configuration), fetcher ? fetcher : &net::HttpFetcher::shared()));
}

GDataService::GDataService(Configuration configuration, net::HttpFetcher* fetcher)
    : m_configuration(std::move(configuration))
    , m_fetcher(fetcher)
    , m_cache(std::make_unique<detail::ResponseCache>())
{
}

GDataService::~GDataService() = default;

// Turning caching off also empties the cache, so no stale copy is served if it is turned back on.
void GDataService::setShouldCacheResponseData(bool on)
{
    m_configuration.cachesResponses = on;
    if (!on)
        m_cache->clear();
}

void GDataService::clearResponseCache()
{
    m_cache->clear();
}

void GDataService::addStandardHeaders(net::HttpRequest& request) const
{
    request.headers.set("GData-Version", "2.0");
    if (!m_configuration.developerKey.empty())
        request.headers.set("X-GData-Key", "key=" + m_configuration.developerKey);
    if (!m_configuration.userAgent.empty())
        request.headers.set("User-Agent", m_configuration.userAgent);
    // Retry behaviour follows the configuration flag and is set on each request.
    request.retry = m_configuration.retriesRequests ? net::RetryMode::Automatic : net::RetryMode::Never;
    // A feed page is a few hundred kilobytes; anything far larger is refused unread.
    request.maxBodyBytes = AtomParser::kMaxDocumentBytes;
}

std::shared_ptr<ServiceTicket> GDataService::failSoon(Error error, ResponseCompletion completion)
{
    auto ticket = std::make_shared<ServiceTicket>();
    // The completion runs on a later main-loop turn and only if the ticket was not cancelled
    // first.
    RunLoop::performOnMain([ticket, error = std::move(error), completion = std::move(completion)] {
        if (!ticket->isCancelled())
            completion(error);
    });
    return ticket;
}

std::shared_ptr<ServiceTicket> GDataService::send(net::HttpRequest request, ResponseCompletion completion)
{
    // Checked before any header is added or the authorizer is asked: a refused address
    // gets nothing of this configuration.
    if (m_addressFilter && !m_addressFilter(request.url))
        return failSoon(Error(kRequestErrorDomain, kRefusedAddressErrorCode, "The address \"" + request.url + "\" is not one of the service's."),
            std::move(completion));
    // The ticket is created before authorization starts, so the caller can cancel while the
    // authorizer is still working.
    auto ticket = std::make_shared<ServiceTicket>();
    addStandardHeaders(request);
    if (!m_authorizer) {
        dispatch(ticket, std::move(request), std::move(completion));
        return ticket;
    }
    // Held weakly so a pending authorization does not keep the service alive; if the service is
    // gone, the completion is never called.
    std::weak_ptr<GDataService> weakSelf = weak_from_this();
    m_authorizer->authorizeRequest(std::move(request), [weakSelf, ticket, completion = std::move(completion)](Result<net::HttpRequest> authorized) mutable {
        auto self = weakSelf.lock();
        if (!self || ticket->isCancelled())
            return;
        if (!authorized.ok()) {
            // The authorizer may answer at once, inside send(): report on a later turn.
            RunLoop::performOnMain([ticket, error = authorized.error(), completion = std::move(completion)] {
                if (!ticket->isCancelled())
                    completion(error);
            });
            return;
        }
        // Authorization succeeded; the signed request goes to the fetcher with the same ticket.
        self->dispatch(ticket, std::move(*authorized), std::move(completion));
    });
    return ticket;
}

void GDataService::dispatch(const std::shared_ptr<ServiceTicket>& ticket, net::HttpRequest request, ResponseCompletion completion)
{
    // The completion is dropped if the ticket was cancelled; otherwise any failure status is
    // enriched with the service's reasons before the caller sees it.
    auto fetch = m_fetcher->fetch(std::move(request), std::weak_ptr<const void>(weak_from_this()),
        [ticket, completion = std::move(completion)](Result<net::HttpResponse> result) {
            if (!ticket->isCancelled())
                completion(withServiceReason(std::move(result)));
        });
    // The fetch is handed to the ticket that the caller already holds.
    ticket->setFetch(std::move(fetch));
}

std::shared_ptr<ServiceTicket> GDataService::get(const std::string& url, ResponseCompletion completion)
{
    net::HttpRequest request = net::HttpRequest::get(url);
    // The kept copy is taken now, so the answer to this request can use it even if the
    // cache drops it meanwhile.
    std::optional<detail::ResponseCache::Response> kept;
    // Only with caching on: a kept copy makes the request conditional on its entity tag.
    if (m_configuration.cachesResponses) {
        kept = m_cache->lookup(url);
        if (kept)
            request.headers.set("If-None-Match", kept->etag);
    }
    std::weak_ptr<GDataService> weakSelf = weak_from_this();
    return send(std::move(request), [weakSelf, url, kept = std::move(kept), completion = std::move(completion)](Result<net::HttpResponse> result) mutable {
        auto self = weakSelf.lock();
        if (self && result.ok()) {
            // A 304 answered from the kept copy is rewritten as a 200 with the kept body, so the
            // caller sees an ordinary success. A 304 without a kept copy falls through to the
            // status error below.
            if (result->status == 304 && kept) {
                result->status = 200;
                result->body = std::move(kept->body);
            } else if (result->status >= 200 && result->status < 300 && self->m_configuration.cachesResponses) {
                const std::string etag = result->headers.value("ETag");
                if (etag.empty())
                    self->m_cache->remove(url);
                else
                    self->m_cache->store(url, etag, result->body);
            }
        }
        // Any remaining non-2xx answer becomes a kRequestErrorDomain error with the status as its
        // code; for example a 304 with no kept copy gives code 304.
        if (result.ok() && (result->status < 200 || result->status > 299)) {
            completion(Error(kRequestErrorDomain, result->status, "The service answered with an unexpected status " + std::to_string(result->status) + "."));
            return;
        }
        completion(std::move(result));
    });
}

std::shared_ptr<ServiceTicket> GDataService::fetchFeed(const Query& query, FeedCompletion completion)
{
    return fetchFeed(query.fullURL(), std::move(completion));
}

std::shared_ptr<ServiceTicket> GDataService::fetchFeed(const std::string& url, FeedCompletion completion)
{
    return get(url, [completion = std::move(completion)](Result<net::HttpResponse> result) {
        if (!result.ok()) {
            completion(result.error());
            return;
        }
        // Parsing runs in the completion, on the main thread.
        completion(AtomParser::parseFeed(result->body));
    });
}

std::shared_ptr<ServiceTicket> GDataService::fetchEntry(const std::string& url, EntryCompletion completion)
{
    return get(url, [completion = std::move(completion)](Result<net::HttpResponse> result) {
        if (!result.ok()) {
            completion(result.error());
            return;
        }
        completion(AtomParser::parseEntry(result->body));
    });
}

std::shared_ptr<ServiceTicket> GDataService::insertEntry(const Entry& entry, const std::string& feedURL, EntryCompletion completion)
{
    // Serialized up front; the answer closure is built before the result is checked, so failSoon
    // can deliver a serialization error through it.
    auto body = EntrySerializer::serialize(entry);
    // A copy of the posted entry is kept for a service that accepts the post with an empty body.
    ResponseCompletion answer = [posted = std::make_shared<Entry>(entry), completion = std::move(completion)](Result<net::HttpResponse> result) {
        if (!result.ok()) {
            completion(result.error());
            return;
        }
        // A service that answers without the created entry still accepted the post.
        if (trimmedView(result->body).empty()) {
            // The caller then gets its own posted entry back, not one parsed from the service.
            completion(posted);
            return;
        }
        completion(AtomParser::parseEntry(result->body));
    };
    // An entry that cannot be written fails without any request being sent.
    if (!body.ok())
        return failSoon(body.error(), std::move(answer));
    net::HttpRequest request("POST", feedURL);
    request.headers.set("Content-Type", "application/atom+xml; charset=utf-8");
    request.headers.set("Accept", "application/atom+xml, text/xml");
    request.body = std::move(*body);
    return send(std::move(request), std::move(answer));
}

std::shared_ptr<ServiceTicket> GDataService::deleteEntry(const Entry& entry, DeleteCompletion completion)
{
    ResponseCompletion answer = [completion = std::move(completion)](Result<net::HttpResponse> result) {
        if (!result.ok())
            completion(result.error());
        else
            completion(success());
    };
    const std::string editURL = entry.editURL();
    // Code 2 in kRequestErrorDomain marks a delete without an edit link; nothing is sent.
    if (editURL.empty())
        return failSoon(Error(kRequestErrorDomain, 2, "The entry has no edit link."), std::move(answer));
    net::HttpRequest request("DELETE", editURL);
    // Without an entity tag the delete is sent with no If-Match, so it is unconditional.
    if (!entry.etag().empty())
        request.headers.set("If-Match", entry.etag());
    return send(std::move(request), std::move(answer));
}

} // namespace platform::gdata
