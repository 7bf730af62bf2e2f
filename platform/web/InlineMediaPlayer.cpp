#include "platform/web/InlineMediaPlayer.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/DurationProbe.h"
#include "platform/web/WebMediaPlayer.h"

namespace platform::web {

namespace {

InlineMediaPlayer::DurationProbeStarter& installedProbe()
{
    static InlineMediaPlayer::DurationProbeStarter probe;
    return probe;
}

} // namespace

InlineMediaPlayer::InlineMediaPlayer(const WebView& owner)
    : m_owner(owner)
{
}

InlineMediaPlayer::~InlineMediaPlayer() = default;

void InlineMediaPlayer::setDurationProbeForTesting(DurationProbeStarter probe)
{
    installedProbe() = std::move(probe);
}

void InlineMediaPlayer::setPage(std::vector<PageMediaElement> elements)
{
    clear();
    m_elements = std::move(elements);
    openNext();
}

void InlineMediaPlayer::clear()
{
    ++m_generation;
    m_probe.cancel();
    m_opening = false;
    m_elements.clear();
    m_element = 0;
    m_candidate = 0;
}

void InlineMediaPlayer::setAllowed(bool allowed)
{
    if (allowed == m_allowed)
        return;
    m_allowed = allowed;
    if (!allowed) {
        // The element under way is opened again from its first address once allowed.
        ++m_generation;
        m_probe.cancel();
        m_opening = false;
        m_candidate = 0;
        return;
    }
    openNext();
}

void InlineMediaPlayer::openNext()
{
    if (!m_allowed || m_opening || m_element >= m_elements.size())
        return;
    m_opening = true;
    const auto& url = m_elements[m_element].candidates[m_candidate];
    auto report = [weakThis = weak_from_this(), generation = m_generation](double duration) {
        if (const auto self = weakThis.lock())
            self->opened(generation, duration);
    };
    // A media host that never answers ends at the probe's deadline, so one such element
    // does not hold back the page's later ones.
    if (const auto& probe = installedProbe())
        m_probe = probe(url, std::move(report));
    else
        m_probe = media::probeDuration(url, std::move(report));
}

void InlineMediaPlayer::opened(std::uint64_t generation, double duration)
{
    if (generation != m_generation)
        return;
    m_opening = false;
    if (duration <= 0) {
        // A browser falls back to the element's next source; an element none of whose
        // addresses opens offers nothing.
        if (++m_candidate >= m_elements[m_element].candidates.size()) {
            ++m_element;
            m_candidate = 0;
        }
        openNext();
        return;
    }
    WebMediaItem item { m_elements[m_element].candidates[m_candidate], duration };
    ++m_element;
    m_candidate = 0;
    // An observer may load another page, change the flags or drop the view meanwhile:
    // the generation says whether this page's media still plays.
    const auto self = shared_from_this();
    const WebMediaPlayer player(&m_owner, std::move(item));
    NotificationCenter::defaultCenter().post(kWebMediaTypeAvailableNotification, &player);
    if (generation == m_generation)
        openNext();
}

} // namespace platform::web
