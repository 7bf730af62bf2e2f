/*
 * Serves "/videoplayback". get() finds the stream's size in the catalogue under a shared lock,
 * checks the signature, fetches any fault and resolves the Range header with parseRange(). It then
 * hands the library a content provider holding a copy of a Transfer. The library calls
 * writeBlock() repeatedly, each time with an offset relative to the start of the range.
 * writeBlock() applies the close, hold and throttle faults, then fills each chunk from the
 * stream's content key and absolute position, so any range carries the same bytes as that part of
 * the whole body.
 */
#include "tools/kinora-sim/MediaService.h"

#include "tools/kinora-sim/StreamFormats.h"
#include "tools/kinora-sim/UrlCoding.h"

#include <httplib.h>

#include <thread>

namespace sim {

namespace {

// Both ends are inclusive: bytes 0-99 is a range of 100 bytes.
struct Range {
    std::uint64_t first { 0 };
    std::uint64_t last { 0 }; // included
};

// None means the header is ignored and the whole body is sent with 200; Unsatisfiable means a 416
// answer.
enum class RangeResult { None, Satisfiable, Unsatisfiable };

// One "bytes=" range of RFC 7233; several ranges are answered with the whole body,
// which the RFC allows.
RangeResult parseRange(const std::string& header, std::uint64_t size, Range& range)
{
    constexpr std::string_view unit = "bytes=";
    // rfind at position 0 tests for the prefix; a comma means several ranges, which are answered
    // as None.
    if (header.rfind(unit, 0) != 0 || header.find(',') != std::string::npos)
        return RangeResult::None;
    const auto spec = header.substr(unit.size());
    const auto dash = spec.find('-');
    if (dash == std::string::npos)
        return RangeResult::None;
    auto number = [](const std::string& text, std::uint64_t& value) {
        // At most 19 digits keeps the value below 2^64, so stoull cannot throw for being out of
        // range.
        if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoull(text);
        return true;
    };
    const auto firstText = spec.substr(0, dash);
    const auto lastText = spec.substr(dash + 1);
    std::uint64_t first = 0, last = 0;
    // A suffix range counts from the end: "bytes=-500" of 1000 bytes gives 500-999, and
    // "bytes=-5000" gives 0-999; "bytes=-0" and an empty body are unsatisfiable.
    if (firstText.empty()) {
        if (!number(lastText, last) || last == 0)
            return RangeResult::Unsatisfiable;
        range = { size > last ? size - last : 0, size - 1 };
        return size == 0 ? RangeResult::Unsatisfiable : RangeResult::Satisfiable;
    }
    if (!number(firstText, first))
        return RangeResult::None;
    // An open end runs to the last byte: "bytes=100-" of 1000 bytes gives 100-999.
    if (lastText.empty())
        last = size - 1;
    else if (!number(lastText, last) || last < first)
        return RangeResult::None;
    // Only a start past the end is unsatisfiable; an end past it is clamped, so "bytes=900-5000"
    // of 1000 gives 900-999.
    if (first >= size)
        return RangeResult::Unsatisfiable;
    range = { first, std::min(last, size - 1) };
    return RangeResult::Satisfiable;
}

// Copied into the content provider, so every call sees the same values. start is the absolute
// first byte of the range, began is the base of the throttle schedule, and an empty optional means
// that fault is absent.
struct Transfer {
    ServiceState* state;
    std::string videoId;
    std::uint64_t key;
    std::uint64_t start;
    std::optional<std::uint64_t> closeAfter;
    std::optional<std::uint64_t> throttle;
    std::optional<std::uint64_t> holdAfter;
    std::uint64_t holdTicket;
    std::chrono::steady_clock::time_point began;
};

// offset counts from the start of the range; returning false ends the connection.
bool writeBlock(const Transfer& transfer, std::size_t offset, std::size_t length, httplib::DataSink& sink)
{
    if (transfer.state->stopping())
        return false;
    std::size_t chunk = std::min(length, MediaService::kBlockSize);
    if (transfer.closeAfter) {
        if (offset >= *transfer.closeAfter)
            return false; // ends the connection short of the announced length
        // Example: with closeAfter 100000 and offset 65536, the chunk shrinks to 34464 bytes; the
        // next call, at offset 100000, ends the response.
        chunk = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, *transfer.closeAfter - offset));
    }
    if (transfer.holdAfter) {
        if (offset >= *transfer.holdAfter) {
            // Everything before the hold point has been sent; the rest waits for the test.
            if (!transfer.state->faults().waitUntilReleased(transfer.videoId, transfer.holdTicket, [&] { return transfer.state->stopping(); }))
                return false;
        } else {
            // Chunks before the hold point are trimmed so that the point is reached exactly.
            chunk = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, *transfer.holdAfter - offset));
        }
    }
    if (transfer.throttle) {
        const auto rate = std::max<std::uint64_t>(*transfer.throttle, 1);
        // About ten writes per second: at 48000 B/s each chunk is 4800 bytes, and offset 48000
        // falls due one second after began.
        chunk = static_cast<std::size_t>(std::clamp<std::uint64_t>(rate / 10, 1, chunk));
        const auto due = transfer.began + std::chrono::microseconds(offset * 1'000'000 / rate);
        // Short naps so that a stopping server is not held up by a slow stream.
        while (std::chrono::steady_clock::now() < due) {
            if (transfer.state->stopping())
                return false;
            // Naps last at most 20 ms.
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(due - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
        }
    }
    // Reused by each thread; no chunk exceeds kBlockSize, because every step above only shrinks
    // it.
    thread_local std::vector<char> buffer(MediaService::kBlockSize);
    // The bytes depend on the key and the absolute position only.
    StreamFormats::fill(transfer.key, transfer.start + offset, buffer.data(), chunk);
    return sink.write(buffer.data(), chunk);
}

} // namespace

void MediaService::get(const httplib::Request& request, httplib::Response& response)
{
    // Everything after the first '?' is the query.
    const auto query = request.target.find('?') == std::string::npos ? std::string() : request.target.substr(request.target.find('?') + 1);
    const auto videoId = UrlCoding::value(query, "id");
    const auto itagText = UrlCoding::value(query, "itag");
    // Only one to three digits are accepted, which keeps stoi from throwing; anything else becomes
    // -1, which matches no stream.
    const int itag = itagText.size() <= 3 && !itagText.empty() && itagText.find_first_not_of("0123456789") == std::string::npos ? std::stoi(itagText) : -1;

    std::uint64_t size = 0;
    {
        // The size is copied out, so the lock is released before any byte is served.
        std::shared_lock lock(m_state.catalogueMutex());
        const auto* video = m_state.catalogue().video(videoId);
        if (video)
            for (const auto& stream : video->streams)
                if (stream.itag == itag)
                    size = stream.size;
    }
    // Unknown videos, unknown itags and zero-size streams all get 404, before the signature is
    // looked at.
    if (size == 0) {
        response.status = 404;
        response.set_content("No such stream\n", "text/plain");
        return;
    }
    if (UrlCoding::value(query, "signature") != StreamFormats::signature(m_state.signatureSecret(), videoId, itag)) {
        response.status = 403;
        response.set_content("Invalid signature\n", "text/plain");
        return;
    }

    const auto fault = m_state.faults().take(videoId);
    // A fault with a status answers with that status in place of the stream.
    if (fault && fault->status != 0) {
        response.status = fault->status;
        response.set_content("Fault " + std::to_string(fault->status) + "\n", "text/plain");
        return;
    }

    // The server library would apply the range itself; this host decides (and may ignore
    // it), so the parsed ranges are dropped. The request object is not const in the library.
    const_cast<httplib::Request&>(request).ranges.clear();

    Range range { 0, size - 1 };
    response.status = 200;
    const auto rangeHeader = request.get_header_value("Range");
    // A fault that ignores ranges sends the whole body with 200, whatever the header asks.
    if (!rangeHeader.empty() && !(fault && fault->ignoreRange)) {
        switch (parseRange(rangeHeader, size, range)) {
        case RangeResult::None:
            range = { 0, size - 1 };
            break;
        case RangeResult::Unsatisfiable:
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            response.set_content("", "text/plain");
            return;
        case RangeResult::Satisfiable:
            response.status = 206;
            // Example: "bytes=100-" of 1000 bytes gives "bytes 100-999/1000".
            response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" + std::to_string(size));
            break;
        }
    }
    response.set_header("Accept-Ranges", "bytes");
    response.set_header("Cache-Control", "private, max-age=21600");

    const auto holdAfter = fault ? fault->holdAfterBytes : std::nullopt;
    Transfer transfer { &m_state, videoId, StreamFormats::contentKey(m_state.signatureSecret(), videoId, itag), range.first,
        fault ? fault->closeAfterBytes : std::nullopt, fault ? fault->throttleBytesPerSecond : std::nullopt, holdAfter,
        holdAfter ? m_state.faults().holdTicket(videoId) : 0, std::chrono::steady_clock::now() };
    // The provider's length is the range's length; the library's offsets run from 0 within it.
    response.set_content_provider(static_cast<std::size_t>(range.last - range.first + 1), StreamFormats::contentType(itag).c_str(),
        [transfer](std::size_t offset, std::size_t length, httplib::DataSink& sink) { return writeBlock(transfer, offset, length, sink); });
}

} // namespace sim
