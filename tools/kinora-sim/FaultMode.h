#pragma once

#include <cstdint>
#include <optional>

namespace sim {

// What the media host does wrong for a stream request. Fields combine: a throttled
// stream can also be cut off after some bytes.
struct FaultMode {
    // Answer 200 with the whole body even when the request asks for a range.
    bool ignoreRange { false };
    // Close the connection after sending this many body bytes (the headers still
    // announce the full length, so the client sees a short body).
    std::optional<std::uint64_t> closeAfterBytes;
    // Send no faster than this.
    std::optional<std::uint64_t> throttleBytesPerSecond;
    // Send this many body bytes, then hold the rest until the test releases the video's
    // held streams (Server::releaseHeld). Lets a test act at an exact point of a transfer
    // instead of racing a throttled one.
    std::optional<std::uint64_t> holdAfterBytes;
    // Answer this status (403, 404 or 500) instead of the stream; 0 for none.
    int status { 0 };
    // How many stream requests the fault applies to before it clears itself;
    // nothing for every request until cleared.
    std::optional<int> times;

    static FaultMode answering(int status) { FaultMode mode; mode.status = status; return mode; }
    static FaultMode ignoringRange() { FaultMode mode; mode.ignoreRange = true; return mode; }
    static FaultMode closingAfter(std::uint64_t bytes) { FaultMode mode; mode.closeAfterBytes = bytes; return mode; }
    static FaultMode throttledTo(std::uint64_t bytesPerSecond) { FaultMode mode; mode.throttleBytesPerSecond = bytesPerSecond; return mode; }
    static FaultMode holdingAfter(std::uint64_t bytes) { FaultMode mode; mode.holdAfterBytes = bytes; return mode; }
    // The same fault for only the next `count` stream requests.
    FaultMode forRequests(int count) const { FaultMode mode = *this; mode.times = count; return mode; }
};

} // namespace sim
