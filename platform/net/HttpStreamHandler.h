#pragma once

#include "platform/net/HttpResponse.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform::net {

enum class StreamAction { Continue, Stop };

// Callbacks of a streaming transfer, all called on the thread that performs it, in this
// order (the body comes in chunks of up to 512 KiB): onResponse once with the final status and headers (before any body byte; for a
// response without a body, after the transfer), then onData for each chunk of the body
// as it arrives. Returning Stop from either ends the transfer at once; the result then
// reports stopped() and no error. shouldAbort is polled while the transfer runs (also
// while it waits for data, at least once a second); returning true ends it with a
// cancelled error. Unset callbacks are skipped.
struct HttpStreamHandler {
    std::function<StreamAction(const HttpResponseHead&)> onResponse;
    std::function<StreamAction(std::string_view chunk)> onData;
    std::function<bool()> shouldAbort;
};

// How a streaming transfer ended when it did not fail.
struct HttpStreamResult {
    HttpResponseHead head;
    std::uint64_t bodyBytes { 0 }; // bytes handed to onData
    bool stopped { false };        // a callback returned Stop
};

} // namespace platform::net
