#include "platform/net/detail/Curl.h"

#include <array>
#include <mutex>

namespace platform::net::detail {

namespace {

std::array<std::mutex, CURL_LOCK_DATA_LAST> g_shareLocks;

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void*)
{
    g_shareLocks[static_cast<std::size_t>(data)].lock();
}

void unlockShare(CURL*, curl_lock_data data, void*)
{
    g_shareLocks[static_cast<std::size_t>(data)].unlock();
}

} // namespace

void ensureCurlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlEasyPtr makeCurlEasy()
{
    ensureCurlGlobalInit();
    return CurlEasyPtr(curl_easy_init());
}

std::optional<std::string> urlPart(CURLU* url, CURLUPart which, unsigned flags)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text)
        return std::nullopt;
    std::string copy(text);
    curl_free(text);
    return copy;
}

CURLSH* sharedCurlHandle()
{
    // Deliberately never cleaned up: easy handles of threads that end after main() may
    // still point at it.
    static CURLSH* const share = [] {
        ensureCurlGlobalInit();
        CURLSH* handle = curl_share_init();
        if (!handle)
            return handle;
        curl_share_setopt(handle, CURLSHOPT_LOCKFUNC, lockShare);
        curl_share_setopt(handle, CURLSHOPT_UNLOCKFUNC, unlockShare);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        // The shared cookie storage (HTTPCookieStorage): every transfer sends and keeps
        // cookies, as the platform's URL loading does.
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return handle;
    }();
    return share;
}

bool CurlSlist::append(const std::string& line)
{
    curl_slist* extended = curl_slist_append(m_list, line.c_str());
    if (!extended)
        return false;
    m_list = extended;
    return true;
}

} // namespace platform::net::detail
