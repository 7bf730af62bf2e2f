/*
 * Reads and changes the cookies held in libcurl's share handle. Each operation attaches a fresh
 * easy handle to that share, reads cookies as Netscape lines through CURLINFO_COOKIELIST and
 * writes them through CURLOPT_COOKIELIST. m_mutex serialises the operations of the single shared
 * instance.
 */
#include "platform/net/HTTPCookieStorage.h"

#include "platform/net/detail/Curl.h"

#include <algorithm>

namespace platform::net {

namespace {

struct SlistDeleter {
    // CURLINFO_COOKIELIST hands its list to the caller, who must free it.
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// An easy handle attached to the shared store, through which the store is read and
// changed; libcurl offers no other way in.
detail::CurlEasyPtr storeHandle()
{
    auto handle = detail::makeCurlEasy();
    // When the handle cannot be made, the operations below return empty or do nothing.
    if (handle)
        curl_easy_setopt(handle.get(), CURLOPT_SHARE, detail::sharedCurlHandle());
    return handle;
}

void addLine(CURL* handle, const std::string& line)
{
    // The line adds one cookie, or "ALL" erases every cookie; the return code is ignored.
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, line.c_str());
}

} // namespace

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage()
{
    static HTTPCookieStorage storage;
    return storage;
}

std::vector<HTTPCookie> HTTPCookieStorage::cookies() const
{
    std::lock_guard lock(m_mutex);
    std::vector<HTTPCookie> result;
    auto handle = storeHandle();
    if (!handle)
        return result;
    curl_slist* raw = nullptr;
    if (curl_easy_getinfo(handle.get(), CURLINFO_COOKIELIST, &raw) != CURLE_OK)
        return result;
    std::unique_ptr<curl_slist, SlistDeleter> list(raw);
    // Cookies whose expiry has passed are left out of the result.
    const auto now = std::chrono::system_clock::now();
    for (auto* item = list.get(); item; item = item->next) {
        auto cookie = HTTPCookie::fromNetscapeLine(item->data);
        if (cookie && (!cookie->expiresDate || *cookie->expiresDate > now))
            result.push_back(std::move(*cookie));
    }
    return result;
}

void HTTPCookieStorage::setCookie(const HTTPCookie& cookie)
{
    std::lock_guard lock(m_mutex);
    if (auto handle = storeHandle())
        addLine(handle.get(), cookie.netscapeLine());
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie)
{
    // Called before this lock is taken, since cookies() locks m_mutex itself. Expired cookies are
    // already filtered out and so are not put back.
    auto remaining = cookies();
    std::lock_guard lock(m_mutex);
    auto handle = storeHandle();
    if (!handle)
        return;
    // libcurl removes cookies only all at once: keep the others and put them back.
    remaining.erase(std::remove_if(remaining.begin(), remaining.end(), [&](const HTTPCookie& c) { return c.sameIdentity(cookie); }),
        remaining.end());
    addLine(handle.get(), "ALL");
    for (const auto& other : remaining)
        addLine(handle.get(), other.netscapeLine());
}

void HTTPCookieStorage::deleteAllCookies()
{
    std::lock_guard lock(m_mutex);
    if (auto handle = storeHandle())
        addLine(handle.get(), "ALL");
}

} // namespace platform::net
