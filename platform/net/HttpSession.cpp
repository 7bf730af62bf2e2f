#include "platform/net/HttpSession.h"

#include "platform/foundation/StringUtilities.h"
#include "platform/net/HttpError.h"
#include "platform/net/detail/Curl.h"

#include <cctype>
#include <charconv>

namespace platform::net {

namespace {

using detail::CurlSlist;

// The receive buffer of a streamed transfer (libcurl's default is 16 KiB).
constexpr long kStreamingBufferBytes = 512 * 1024;

// The state of one transfer, shared by libcurl's callbacks.
struct Transfer {
    CURL* curl { nullptr };
    const HttpRequest* request { nullptr };
    // Streaming mode when set; buffered into body otherwise.
    const HttpStreamHandler* handler { nullptr };
    const std::function<bool()>* shouldAbort { nullptr };

    HttpResponseHead head;
    bool headDelivered { false };
    std::string body;
    std::uint64_t bodyBytes { 0 };

    bool stopped { false };
    bool tooLarge { false };

    void finishHead()
    {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status)
            head.status = status;
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        if (effective)
            head.effectiveUrl = effective;
    }

    // Hands the head on before the first body byte. False when the transfer must end.
    bool deliverHead()
    {
        if (headDelivered)
            return true;
        headDelivered = true;
        finishHead();
        if (handler && handler->onResponse && handler->onResponse(head) == StreamAction::Stop) {
            stopped = true;
            return false;
        }
        return true;
    }
};

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    const std::string_view line = platform::trimmedView(std::string_view(data, bytes));
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or an interim 100): forget the last.
        transfer.head.headers.clear();
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            long status = 0;
            const auto digits = line.substr(space + 1, 3);
            std::from_chars(digits.data(), digits.data() + digits.size(), status);
            transfer.head.status = status;
        }
        return bytes;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        transfer.head.headers.add(std::string(platform::trimmedView(line.substr(0, colon))), std::string(platform::trimmedView(line.substr(colon + 1))));
    return bytes;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (!transfer.deliverHead())
        return CURL_WRITEFUNC_ERROR;
    if (transfer.handler) {
        transfer.bodyBytes += bytes;
        if (transfer.handler->onData && transfer.handler->onData(std::string_view(data, bytes)) == StreamAction::Stop) {
            transfer.stopped = true;
            return CURL_WRITEFUNC_ERROR;
        }
        return bytes;
    }
    // Decoded bodies can grow past the announced length, so the limit is checked here too.
    if (transfer.body.size() + bytes > transfer.request->maxBodyBytes) {
        transfer.tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.append(data, bytes);
    transfer.bodyBytes += bytes;
    return bytes;
}

int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(context);
    if (transfer.shouldAbort && *transfer.shouldAbort && (*transfer.shouldAbort)())
        return 1;
    return 0;
}

long transportCode(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kTransportUnsupportedUrl;
    case CURLE_URL_MALFORMAT:
        return kTransportBadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kTransportCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return kTransportCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return kTransportTimedOut;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return kTransportConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS:
        return kTransportTooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED:
        return kTransportTooLarge;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return kTransportSecureConnectionFailed;
    case CURLE_ABORTED_BY_CALLBACK:
        return kTransportCancelled;
    case CURLE_WRITE_ERROR:
        return kTransportCannotWrite;
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WEIRD_SERVER_REPLY:
        return kTransportBadResponse;
    default:
        return kTransportUnknown;
    }
}

} // namespace

struct HttpSession::Impl {
    detail::CurlEasyPtr curl { makeConfiguredHandle() };
    char errorBuffer[CURL_ERROR_SIZE] {};

    // The options every request shares, set once. The handle is never reset between
    // requests (curl_easy_reset would leak the cookie engine's file list each time);
    // run() sets every option that differs from one request to the next instead.
    static detail::CurlEasyPtr makeConfiguredHandle()
    {
        detail::CurlEasyPtr curl = detail::makeCurlEasy();
        if (!curl)
            return curl;
        CURL* handle = curl.get();
        // The share's DNS cache, TLS sessions and cookies (HTTPCookieStorage).
        curl_easy_setopt(handle, CURLOPT_SHARE, detail::sharedCurlHandle());
        // Turns the cookie engine on; "" reads no file.
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
        // Addresses may come from documents: never let one reach local files or other schemes.
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
        return curl;
    }

    // Runs one transfer; on success the transfer holds the head and the body.
    Status run(const HttpRequest& request, Transfer& transfer)
    {
        if (!curl)
            return transportError(kTransportUnknown, "The network library could not be started.", request.url);
        CURL* handle = curl.get();
        transfer.curl = handle;
        transfer.request = &request;
        errorBuffer[0] = '\0';

        CurlSlist headers;
        bool headersOk = true;
        for (const auto& [name, value] : request.headers.fields())
            headersOk = headersOk && headers.append(value.empty() ? name + ";" : name + ": " + value);
        // No "Expect: 100-continue" round trip before a larger body.
        headersOk = headersOk && headers.append("Expect:");
        if (!headersOk)
            return transportError(kTransportUnknown, "Out of memory.", request.url);

        curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, request.maxRedirects);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connectTimeout.count()));
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, request.lowSpeedBytes);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.lowSpeedTime.count()));
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, request.totalTimeout ? static_cast<long>(request.totalTimeout->count()) : 0L);
        // Byte ranges count the bytes as stored, so a ranged request asks for no encoding.
        const bool decode = !request.headers.contains("Range") && !request.headers.contains("Accept-Encoding");
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, decode ? "" : nullptr);
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.handler ? 0 : request.maxBodyBytes));
        // A streamed body (a download) is read in large chunks: fewer reads, callbacks and
        // writes per megabyte; a buffered one keeps libcurl's default.
        curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, transfer.handler ? kStreamingBufferBytes : static_cast<long>(CURL_MAX_WRITE_SIZE));
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

        // The method, from a clean state: no body, no custom verb, no HEAD.
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        if (request.method == "HEAD") {
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        } else if (request.method != "GET") {
            if (request.method != "POST")
                curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
            if (request.method == "POST" || !request.body.empty()) {
                curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
                curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
            }
        }

        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);

        const CURLcode code = curl_easy_perform(handle);
        // Nothing of this request (its header list, its body, its transfer) outlives it.
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, nullptr);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, nullptr);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);

        if (code == CURLE_OK) {
            // A response without a body has not shown its head yet.
            transfer.deliverHead();
            return success();
        }
        if (transfer.stopped)
            return success();
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            return transportError(kTransportTooLarge, "The response is too large.", request.url, code);
        std::string description = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
        if (code == CURLE_ABORTED_BY_CALLBACK)
            description = "The request was cancelled.";
        return transportError(transportCode(code), std::move(description), request.url, code);
    }
};

HttpSession::HttpSession()
    : m_impl(std::make_unique<Impl>())
{
}

HttpSession::~HttpSession() = default;

HttpSession& HttpSession::forCurrentThread()
{
    thread_local HttpSession session;
    return session;
}

Result<HttpResponse> HttpSession::perform(const HttpRequest& request, const std::function<bool()>& shouldAbort)
{
    Transfer transfer;
    transfer.shouldAbort = &shouldAbort;
    const Status status = m_impl->run(request, transfer);
    if (!status)
        return status.error();
    HttpResponse response;
    static_cast<HttpResponseHead&>(response) = std::move(transfer.head);
    response.body = std::move(transfer.body);
    return response;
}

Result<HttpStreamResult> HttpSession::performStreaming(const HttpRequest& request, const HttpStreamHandler& handler)
{
    Transfer transfer;
    transfer.handler = &handler;
    transfer.shouldAbort = &handler.shouldAbort;
    const Status status = m_impl->run(request, transfer);
    if (!status)
        return status.error();
    HttpStreamResult result;
    result.head = std::move(transfer.head);
    result.bodyBytes = transfer.bodyBytes;
    result.stopped = transfer.stopped;
    return result;
}

Result<HttpResponse> perform(const HttpRequest& request)
{
    return HttpSession::forCurrentThread().perform(request);
}

} // namespace platform::net
