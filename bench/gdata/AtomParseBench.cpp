// Parses a 50-entry video feed page from the stand-in service into entries and reads
// every field, side by side with a bare libxml2 DOM parse (xmlReadMemory) of the same
// bytes. Prints entries per second of both and their time ratio.

#include "platform/foundation/XmlDocument.h"
#include "platform/gdata/AtomParser.h"
#include "platform/net/HttpSession.h"
#include "tools/kinora-sim/Server.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace platform;

// Filled once in main before any benchmark. g_entries is the entry count from an untimed parse of
// the same page.
std::string g_page;
std::size_t g_entries = 0;

// Sums lengths and numbers so that every accessor runs and its result is used. Absent optional
// values count as 0, and the two dates add 1 each when present.
std::size_t readEveryField(const gdata::Entry& entry)
{
    std::size_t sum = entry.identifier().size() + entry.title().size() + entry.summary().size() + entry.content().size()
        + entry.contentSource().size() + entry.etag().size() + entry.videoID().size() + entry.uploaderDisplayName().size()
        + entry.uploaderUserID().size() + entry.videoDescription().size() + entry.commentsFeedURL().size() + entry.thumbnailURL().size()
        + entry.username().size() + entry.firstName().size() + entry.lastName().size() + entry.userEventType().size()
        + entry.firstAuthorName().size() + entry.firstAuthorURI().size() + entry.editURL().size() + entry.commentID().size();
    for (const auto& thumbnail : entry.thumbnails())
        sum += thumbnail.url.size() + static_cast<std::size_t>(thumbnail.width.value_or(0));
    for (const auto& link : entry.links())
        sum += link.href.size();
    sum += static_cast<std::size_t>(entry.durationSeconds().value_or(0) + entry.viewCount().value_or(0) + entry.likes().value_or(0)
        + entry.dislikes().value_or(0) + entry.countHint().value_or(0) + entry.firstFeedLinkCountHint().value_or(0));
    sum += entry.uploaded() ? 1 : 0;
    sum += entry.published() ? 1 : 0;
    return sum;
}

void BM_AtomParserWithFields(benchmark::State& state)
{
    for (auto _ : state) {
        // The whole page is parsed on every iteration. A failed parse ends the benchmark at once.
        auto feed = gdata::AtomParser::parseFeed(g_page);
        if (!feed.ok()) {
            state.SkipWithError("parse failed");
            return;
        }
        std::size_t sum = static_cast<std::size_t>((*feed)->totalResults().value_or(0)) + (*feed)->nextURL().size();
        for (const auto& entry : (*feed)->entries())
            sum += readEveryField(*entry);
        benchmark::DoNotOptimize(sum);
    }
    // kIsRate divides the value by the elapsed time. For example, 1,000 iterations of 50 entries
    // in 0.5 s gives 100,000 entries/s.
    state.counters["entries_per_s"] = benchmark::Counter(double(state.iterations() * g_entries), benchmark::Counter::kIsRate);
}

void BM_BareLibxml2Dom(benchmark::State& state)
{
    for (auto _ : state) {
        // Builds the DOM only and reads no fields. XmlDocPtr frees each document when the
        // iteration ends.
        XmlDocPtr document(xmlReadMemory(g_page.data(), static_cast<int>(g_page.size()), "feed.xml", nullptr, kSafeXmlParseOptions));
        benchmark::DoNotOptimize(document.get());
    }
    state.counters["entries_per_s"] = benchmark::Counter(double(state.iterations() * g_entries), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AtomParserWithFields)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLibxml2Dom)->Unit(benchmark::kMicrosecond);

// Keeps the normal console output and also records each run's entries_per_s counter under the
// benchmark's name.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            auto it = run.counters.find("entries_per_s");
            if (it != run.counters.end())
                rate[run.benchmark_name()] = it->second.value;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    {
        // The server lives only inside this block. It stops being needed once the page body is
        // copied into g_page.
        sim::Server server(1);
        if (!server.start().ok()) {
            std::fprintf(stderr, "the stand-in service did not start\n");
            return 1;
        }
        auto response = net::perform(net::HttpRequest::get(server.baseUrl() + "/feeds/api/standardfeeds/most_viewed?max-results=50"));
        if (!response.ok() || response->status != 200) {
            std::fprintf(stderr, "no feed page\n");
            return 1;
        }
        g_page = response->body;
    }
    auto feed = gdata::AtomParser::parseFeed(g_page);
    // If this parse fails, g_entries stays 0, both rates come out 0 and the comparison line is not
    // printed.
    g_entries = feed.ok() ? (*feed)->entries().size() : 0;
    std::printf("feed page: %zu bytes, %zu entries\n", g_page.size(), g_entries);

    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.rate["BM_AtomParserWithFields"];
    const double bare = reporter.rate["BM_BareLibxml2Dom"];
    // Rates are inverse to time, so bare / ours is our time over the bare time. For example,
    // 50,000 against 100,000 entries/s prints 2.00.
    if (ours > 0 && bare > 0)
        std::printf("50-entry video feed: parser with every field %.0f entries/s, bare libxml2 DOM %.0f entries/s, parser time / bare time %.2f (target <= 1.5)\n",
            ours, bare, bare / ours);
    benchmark::Shutdown();
    return 0;
}
