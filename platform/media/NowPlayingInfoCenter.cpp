/*
 * Holds one process-wide record of what plays, its playback state and its player. Each setter
 * calls every listener synchronously, in order of registration, but only when the value actually
 * changes. Listeners are stored with ids that count up, so they can be removed.
 */
#include "platform/media/NowPlayingInfoCenter.h"

#include <algorithm>

namespace platform::media {

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter()
{
    // A function-local static, made on first use.
    static NowPlayingInfoCenter center;
    return center;
}

void NowPlayingInfoCenter::setNowPlayingInfo(std::optional<NowPlayingInfo> info)
{
    if (info == m_info)
        return;
    m_info = std::move(info);
    changed();
}

void NowPlayingInfoCenter::setPlaybackState(NowPlayingState state)
{
    if (state == m_state)
        return;
    m_state = state;
    changed();
}

void NowPlayingInfoCenter::setPlayer(std::weak_ptr<MediaPlayer> player)
{
    // The same owner that is still alive means no change. An expired pointer is replaced and
    // notifies even if the owner is the same.
    if (!player.owner_before(m_player) && !m_player.owner_before(player) && !m_player.expired())
        return;
    m_player = std::move(player);
    changed();
}

int NowPlayingInfoCenter::addListener(Listener listener)
{
    m_listeners.emplace_back(m_nextId, std::move(listener));
    // Ids count up from 1.
    return m_nextId++;
}

void NowPlayingInfoCenter::removeListener(int id)
{
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void NowPlayingInfoCenter::changed()
{
    // A copy: a listener may add or remove listeners while it is told.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener();
}

} // namespace platform::media
