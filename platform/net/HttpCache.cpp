/*
 * Serves GET requests from files on disk, following HTTP freshness rules, and hands every other
 * request to the session. perform() loads the entry for the URL and answers from it while it is
 * fresh. Otherwise it sends a conditional request built from the stored validators, and on a 200
 * or 304 it writes a new or renewed entry through store(). Each entry is one file named by a hash
 * of the URL: six text lines, then the raw body, written under a temporary name and renamed into
 * place. m_size tracks the bytes on disk; it is counted once on the first cacheable request,
 * adjusted by each store() and reset by evictDownTo(), which deletes the files whose modification
 * time, refreshed by touch() on each hit, is oldest.
 */
#include "platform/net/HttpCache.h"

#include "platform/foundation/Directories.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/HttpSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::net {

namespace {

// Written as the first line of every entry; load() treats a file whose first line differs as a
// miss, so files in another layout are never read as entries.
constexpr const char* kHttpCacheFileMagic = "KinoraHttpCache 1";
// An entry larger than this share of the limit would push out too much at once.
constexpr std::uint64_t kLargestEntryShare = 4;
// A fresh answer without an explicit lifetime is trusted for a tenth of its age since it
// last changed, at most a day (the usual heuristic of HTTP caches).
constexpr std::int64_t kHeuristicLimitSeconds = 24 * 60 * 60;
// Temporary files of a writer that died are removed when this old.
constexpr auto kAbandonedTemporaryAge = std::chrono::hours(1);

// 64-bit FNV-1a over the bytes of the URL: each byte is xored in, then the hash is multiplied by
// the FNV prime. Two URLs can share a hash, which load() catches by comparing the stored URL.
std::uint64_t fnv1aOfText(std::string_view text)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// What cacheControlOf() found in a Cache-Control value; maxAge stays empty when the directive is
// absent or malformed.
struct CacheControlDirectives {
    bool noStore { false };
    bool noCache { false };
    std::optional<std::int64_t> maxAge;
};

// Splits on commas and trims and lowercases each directive, so "public, Max-Age=600" gives maxAge
// 600. Unknown directives are ignored. A max-age whose text after '=' is not entirely a
// non-negative integer ("max-age=10s", "max-age=-5") is dropped, and the last valid max-age wins.
CacheControlDirectives cacheControlOf(const std::string& value)
{
    CacheControlDirectives directives;
    std::stringstream fields(value);
    std::string field;
    while (std::getline(fields, field, ',')) {
        const std::string directive = asciiLowercased(trimmed(field));
        if (directive == "no-store") {
            directives.noStore = true;
        } else if (directive == "no-cache") {
            directives.noCache = true;
        } else if (directive.rfind("max-age=", 0) == 0) {
            std::int64_t seconds = 0;
            // 8 is the length of "max-age=".
            const auto digits = std::string_view(directive).substr(8);
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
            if (error == std::errc() && end == digits.data() + digits.size() && seconds >= 0)
                directives.maxAge = seconds;
        }
    }
    return directives;
}

std::optional<std::int64_t> httpDateOf(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    // curl_getdate returns -1 for text it cannot read as a date, hence the negative check.
    const time_t parsed = curl_getdate(text.c_str(), nullptr);
    if (parsed < 0)
        return std::nullopt;
    return static_cast<std::int64_t>(parsed);
}

// Entry fields are stored one per line, so a field holding CR or LF would shift every later line
// of the file.
bool fitsOnOneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

// A cache hit is presented as a plain 200 that carries only the stored Content-Type, with the
// requested URL as its final URL.
HttpResponse responseOfCachedBody(const std::string& url, const std::string& contentType, std::string body)
{
    HttpResponse response;
    response.status = 200;
    response.effectiveUrl = url;
    if (!contentType.empty())
        response.headers.set("Content-Type", contentType);
    response.body = std::move(body);
    return response;
}

} // namespace

HttpCache::HttpCache(Options options)
    : m_options(std::move(options))
{
}

// One instance per process, replaced when Directories::current() names another caches directory;
// callers still holding the old shared_ptr keep using the old cache. A default Options supplies
// the size limit, and the empty clock means the system clock.
std::shared_ptr<HttpCache> HttpCache::shared()
{
    static std::mutex mutex;
    static std::shared_ptr<HttpCache> cache;
    const auto directory = Directories::current().caches / "HTTP";
    std::lock_guard lock(mutex);
    if (!cache || cache->directory() != directory)
        cache = std::make_shared<HttpCache>(Options { directory, Options {}.maxBytes, {} });
    return cache;
}

std::int64_t HttpCache::nowSeconds() const
{
    // The injected clock lets tests move time forward without waiting.
    const auto now = m_options.now ? m_options.now() : std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

// The file name is the URL's hash as 16 lowercase hex digits; the buffer has one more byte for
// snprintf's terminator. The same URL always maps to the same file.
std::filesystem::path HttpCache::pathOf(const std::string& url) const
{
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(fnv1aOfText(url)));
    return m_options.directory / name;
}

// Freshness is chosen in this order: no-cache makes the copy stale at once, then max-age (capped
// at ten years), then Expires (an unreadable date counts as now), then a tenth of the time since
// Last-Modified, capped at a day. For example, Last-Modified five hours ago (18000 s) gives 1800
// s, while ten days ago hits the 86400 s cap.
std::optional<std::int64_t> HttpCache::expiryOf(const HttpResponseHead& head) const
{
    if (head.status != 200)
        return std::nullopt;
    const auto directives = cacheControlOf(head.headers.value("Cache-Control"));
    if (directives.noStore)
        return std::nullopt;
    // A stale copy is still worth keeping when it has a validator to send in a conditional
    // request.
    const bool validated = head.headers.contains("ETag") || head.headers.contains("Last-Modified");
    const std::int64_t now = nowSeconds();
    std::int64_t expires = now;
    if (directives.noCache) {
        expires = now;
    } else if (directives.maxAge) {
        expires = now + std::min<std::int64_t>(*directives.maxAge, std::int64_t(10) * 365 * 24 * 60 * 60);
    } else if (head.headers.contains("Expires")) {
        expires = httpDateOf(head.headers.value("Expires")).value_or(now);
    } else if (const auto lastModified = httpDateOf(head.headers.value("Last-Modified")); lastModified && *lastModified < now) {
        expires = now + std::min((now - *lastModified) / 10, kHeuristicLimitSeconds);
    }
    // A copy that is stale at once and cannot be asked about again is of no use.
    if (expires <= now && !validated)
        return std::nullopt;
    return expires;
}

// Reads the six lines written by store() and takes the rest of the file as the body. A missing
// line, another format line, another URL with the same hash, or an expiry that is not a whole
// integer makes it a miss.
std::optional<HttpCache::Entry> HttpCache::load(const std::string& url) const
{
    std::ifstream file(pathOf(url), std::ios::binary);
    if (!file)
        return std::nullopt;
    Entry entry;
    std::string magic, expires;
    if (!std::getline(file, magic) || magic != kHttpCacheFileMagic || !std::getline(file, entry.url) || entry.url != url
        || !std::getline(file, entry.etag) || !std::getline(file, entry.lastModified) || !std::getline(file, expires)
        || !std::getline(file, entry.contentType))
        return std::nullopt;
    const auto [end, error] = std::from_chars(expires.data(), expires.data() + expires.size(), entry.expires);
    if (error != std::errc() || end != expires.data() + expires.size())
        return std::nullopt;
    std::ostringstream body;
    body << file.rdbuf();
    entry.body = std::move(body).str();
    return entry;
}

// Rejects fields that would break the line-based layout and bodies above a quarter of the limit
// (16 MiB with the default 64 MiB). It writes a temporary file and renames it over the target, so
// a reader of the same path sees either the old file or the new one. A failure at any step keeps
// the old entry and is not reported.
void HttpCache::store(const Entry& entry)
{
    if (!fitsOnOneLine(entry.url) || !fitsOnOneLine(entry.etag) || !fitsOnOneLine(entry.lastModified) || !fitsOnOneLine(entry.contentType))
        return;
    if (entry.body.size() > m_options.maxBytes / kLargestEntryShare)
        return;
    std::error_code ignored;
    std::filesystem::create_directories(m_options.directory, ignored);
    const auto target = pathOf(entry.url);
    // A name no other writer (thread or process) uses at the same time.
    static std::atomic<std::uint64_t> serial { 0 };
    // The process id keeps processes apart and the counter keeps this process's calls apart;
    // evictDownTo() recognises these files by ".tmp." in their name.
    const auto temporary = target.string() + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << kHttpCacheFileMagic << '\n'
             << entry.url << '\n'
             << entry.etag << '\n'
             << entry.lastModified << '\n'
             << entry.expires << '\n'
             << entry.contentType << '\n';
        file.write(entry.body.data(), static_cast<std::streamsize>(entry.body.size()));
        // flush() is checked so a partly written file, for example on a full disk, is removed
        // instead of being renamed into place.
        if (!file.flush()) {
            file.close();
            std::filesystem::remove(temporary, ignored);
            return;
        }
    }
    // Sizes are read before the rename. On error file_size returns uintmax_t(-1), which is treated
    // below as 0, as it is for a target that did not exist yet.
    const auto previousSize = std::filesystem::file_size(target, ignored);
    const auto written = std::filesystem::file_size(temporary, ignored);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::filesystem::remove(temporary, ignored);
        return;
    }
    const std::uint64_t replaced = previousSize == static_cast<std::uintmax_t>(-1) ? 0 : previousSize;
    const std::uint64_t added = written == static_cast<std::uintmax_t>(-1) ? 0 : written;
    // The counter gains the new file and loses the one it replaced; the subtraction is clamped to
    // the value just reached. Past the limit, eviction aims at nine tenths of it (about 57.6 MiB
    // for 64 MiB), so the next few stores do not evict again.
    const auto size = m_size.fetch_add(added) + added;
    m_size.fetch_sub(std::min<std::uint64_t>(replaced, size));
    if (m_size.load() > m_options.maxBytes)
        evictDownTo(m_options.maxBytes / 10 * 9);
}

// A null times argument sets both the access and modification times to now. A failure, such as a
// file removed meanwhile, is ignored.
void HttpCache::touch(const std::string& url) const
{
    // The modification time is the last use: eviction goes by it.
    ::utimensat(AT_FDCWD, pathOf(url).c_str(), nullptr, 0);
}

// Sums the size of every directory item whose size can be read, temporaries included, as the
// starting value of m_size; a directory that cannot be read leaves 0.
void HttpCache::countExistingEntries()
{
    std::uint64_t total = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(m_options.directory, error), end; !error && it != end; it.increment(error)) {
        std::error_code sizeError;
        const auto size = it->file_size(sizeError);
        if (!sizeError)
            total += size;
    }
    m_size = total;
}

// m_evictionMutex serialises eviction within this object only; other processes may evict at the
// same time. Temporary files are neither counted nor evicted, but one older than an hour is taken
// as left by a writer that died and is removed. The other files go oldest modification time first
// until the total is at most targetBytes.
void HttpCache::evictDownTo(std::uint64_t targetBytes)
{
    std::lock_guard lock(m_evictionMutex);
    struct File {
        std::filesystem::path path;
        std::filesystem::file_time_type used;
        std::uint64_t size;
    };
    std::vector<File> files;
    std::uint64_t total = 0;
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code error;
    for (std::filesystem::directory_iterator it(m_options.directory, error), end; !error && it != end; it.increment(error)) {
        std::error_code fileError;
        const auto size = it->file_size(fileError);
        const auto used = it->last_write_time(fileError);
        if (fileError)
            continue;
        const bool temporary = it->path().filename().string().find(".tmp.") != std::string::npos;
        if (temporary) {
            if (now - used > kAbandonedTemporaryAge)
                std::filesystem::remove(it->path(), fileError);
            continue;
        }
        files.push_back({ it->path(), used, size });
        total += size;
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    for (const auto& file : files) {
        if (total <= targetBytes)
            break;
        std::error_code removeError;
        // A file that another process has already removed still counts as gone.
        if (std::filesystem::remove(file.path, removeError) || !std::filesystem::exists(file.path, removeError))
            total -= file.size;
    }
    // The counter becomes the size of the remaining entries as found in this pass, which drops any
    // drift in store()'s running estimate.
    m_size = total;
}

// Range and Authorization requests go straight to the session: their answers are neither read from
// the cache nor stored, so a partial or per-user answer is never served for the URL.
Result<HttpResponse> HttpCache::perform(HttpSession& session, const HttpRequest& request, const std::function<bool()>& shouldAbort)
{
    if (request.method != "GET" || request.headers.contains("Range") || request.headers.contains("Authorization"))
        return session.perform(request, shouldAbort);
    // The directory is counted once, lazily, on the first cacheable request rather than in the
    // constructor.
    std::call_once(m_counted, [this] { countExistingEntries(); });

    auto cached = load(request.url);
    // A copy is fresh only while now is strictly before expires; a hit refreshes the file's time
    // so eviction keeps it longer.
    if (cached && nowSeconds() < cached->expires) {
        touch(request.url);
        return responseOfCachedBody(request.url, cached->contentType, std::move(cached->body));
    }

    // The conditional headers go on a copy, so the caller's request stays as given; the stored
    // validator strings are sent back verbatim.
    HttpRequest asked = request;
    if (cached && !cached->etag.empty())
        asked.headers.set("If-None-Match", cached->etag);
    if (cached && !cached->lastModified.empty())
        asked.headers.set("If-Modified-Since", cached->lastModified);
    auto response = session.perform(asked, shouldAbort);
    if (!response) {
        // Without the network a stale picture beats none.
        if (cached)
            return responseOfCachedBody(request.url, cached->contentType, std::move(cached->body));
        return response;
    }

    // A 304 with no stored copy falls through and reaches the caller as a 304.
    if (response->status == 304 && cached) {
        // The copy is still right; the answer's fields renew its lifetime.
        HttpResponseHead renewed = *response;
        // expiryOf() accepts only status 200. The stored validators are carried over when the 304
        // omits them, so a copy that had one can still be revalidated.
        renewed.status = 200;
        if (!renewed.headers.contains("ETag") && !cached->etag.empty())
            renewed.headers.set("ETag", cached->etag);
        if (!renewed.headers.contains("Last-Modified") && !cached->lastModified.empty())
            renewed.headers.set("Last-Modified", cached->lastModified);
        if (const auto expires = expiryOf(renewed)) {
            Entry entry = *cached;
            entry.etag = renewed.headers.value("ETag");
            entry.lastModified = renewed.headers.value("Last-Modified");
            entry.expires = *expires;
            store(entry);
        } else {
            // When the 304's headers forbid keeping the copy (no-store, for instance), the entry
            // is deleted, yet its body is still returned this once.
            std::error_code ignored;
            std::filesystem::remove(pathOf(request.url), ignored);
        }
        return responseOfCachedBody(request.url, cached->contentType, std::move(cached->body));
    }

    // Only a 200 whose headers allow keeping it is stored; any other status is returned without
    // touching the entry on disk.
    if (response->status == 200) {
        if (const auto expires = expiryOf(*response)) {
            store({ request.url, response->headers.value("ETag"), response->headers.value("Last-Modified"), *expires,
                response->headers.value("Content-Type"), response->body });
        }
    }
    return response;
}

} // namespace platform::net
