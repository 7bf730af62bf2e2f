/*
 * Builds the one-sentence failure text for two cases: an error from the transfer layer, and an
 * answer from the media host that was not the video. The service's wording is trimmed of its final
 * stop before it is embedded, so the sentence does not end in two stops.
 */
#include "cache/DownloadFailureText.h"

#include "cache/YCVideoDownloadOperation.h"
#include "platform/net/HttpError.h"

namespace kinora {

namespace {

// Strips every trailing '.' and ' ', so "Connection reset. " becomes "Connection reset". Text made
// only of those characters becomes empty.
std::string withoutFinalStop(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Names only the statuses listed. Any other status, such as 418, gives nullptr, and the sentence
// then shows the bare number.
const char* reasonPhrase(long status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 410: return "Gone";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    }
    return nullptr;
}

} // namespace

std::string downloadFailureText(const platform::Error& error)
{
    namespace net = platform::net;
    // detail stays empty unless the error carries its own text under kLocalizedDescriptionKey.
    const std::string detail = error.userInfo().contains(platform::kLocalizedDescriptionKey) ? error.localizedDescription() : std::string();
    // Checked before the transport case. A missing stream is told in the service's own words when
    // it gave any, and otherwise with the fixed sentence.
    if (error.domain() == YCVideoDownloadOperation::kNoURLErrorDomain)
        return detail.empty() ? "The service offers no stream of the video." : detail;
    if (net::isTransportError(error)) {
        const std::string cause = detail.empty() ? std::string() : " (" + withoutFinalStop(detail) + ")";
        // For example, a timeout whose detail is "Read timed out." gives "The media host stopped
        // sending (Read timed out); the next attempt resumes after the bytes received."
        switch (error.code()) {
        case net::kTransportCannotConnect:
        case net::kTransportCannotFindHost:
            return "Cannot reach the media host" + cause + ".";
        case net::kTransportConnectionLost:
            return "The connection to the media host broke off" + cause + "; the next attempt resumes after the bytes received.";
        case net::kTransportTimedOut:
            return "The media host stopped sending" + cause + "; the next attempt resumes after the bytes received.";
        case net::kTransportSecureConnectionFailed:
            return "The secure connection to the media host failed" + cause + ".";
        default:
            return "The transfer from the media host failed" + cause + ".";
        }
    }
    if (!detail.empty())
        return detail;
    // The last resort names the domain and code, for example "The download failed (SomeDomain 7)."
    return "The download failed (" + error.domain() + " " + std::to_string(error.code()) + ").";
}

std::string downloadFailureText(const DownloadResponse& response)
{
    const std::string words = response.message.empty() ? std::string() : ": " + withoutFinalStop(response.message);
    // A 2xx status means the host answered with something else. Status 200 with mimeType
    // "text/html" and message "Sign in." gives "The media host sent a text/html document instead
    // of the video: Sign in."
    if (response.statusCode >= 200 && response.statusCode < 300) {
        const std::string type = response.mimeType.empty() ? std::string("a document") : "a " + response.mimeType + " document";
        return "The media host sent " + type + " instead of the video" + words + ".";
    }
    // Any other status is a refusal: 403 with no message gives "The media host refused the video
    // with status 403 (Forbidden)."
    std::string status = "status " + std::to_string(response.statusCode);
    if (const char* phrase = reasonPhrase(response.statusCode))
        status += " (" + std::string(phrase) + ")";
    return "The media host refused the video with " + status + words + ".";
}

} // namespace kinora
