#pragma once

#include "platform/foundation/Error.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {

class ManualMediaPlayer;

// The media a test plays on manual players: the duration of each address, the addresses
// that fail to open, and every player made through installAsFactory(), so a test reaches
// the player that code under test created.
class ManualMediaCatalog : public std::enable_shared_from_this<ManualMediaCatalog> {
public:
    void setDuration(const std::string& url, double seconds);
    // Addresses the test did not name open with this duration; without one they fail.
    void setDefaultDuration(std::optional<double> seconds) { m_defaultDuration = seconds; }
    void setOpenFailure(const std::string& url, Error);
    // With a size, every opened item shows a still test picture (colour bars) of it.
    void setPictureSize(std::optional<std::pair<int, int>> size) { m_pictureSize = size; }
    std::optional<std::pair<int, int>> pictureSize() const { return m_pictureSize; }

    // What opening `url` gives: its duration or the failure.
    struct Opening {
        double duration { -1.0 };
        std::optional<Error> failure;
    };
    Opening open(const std::string& url) const;

    std::shared_ptr<ManualMediaPlayer> makePlayer();
    // Installs a media player factory making manual players of this catalog.
    void installAsFactory();
    // The players made so far that are still alive, oldest first.
    std::vector<std::shared_ptr<ManualMediaPlayer>> players() const;
    std::shared_ptr<ManualMediaPlayer> lastPlayer() const;

private:
    std::map<std::string, double> m_durations;
    std::map<std::string, Error> m_failures;
    std::optional<double> m_defaultDuration;
    std::optional<std::pair<int, int>> m_pictureSize;
    std::vector<std::weak_ptr<ManualMediaPlayer>> m_players;
};

} // namespace platform::media
