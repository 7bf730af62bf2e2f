#pragma once

#include "platform/media/MediaPlayer.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform::ui {

// Shows the pictures of a media player, scaled by its gravity, on black. Redraws when the
// player has a new frame.
class VideoView : public View {
public:
    explicit VideoView(Rect frame = {});
    ~VideoView() override;

    std::shared_ptr<media::MediaPlayer> player() const { return m_player; }
    void setPlayer(std::shared_ptr<media::MediaPlayer>);

    media::VideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(media::VideoGravity);

    // The area of the view the current picture covers, for the gravity (empty without one).
    Rect pictureRect() const;

    void layoutSubviews() override;
    void draw(GraphicsContext&, Rect dirty) const override;

private:
    class FrameObserver;
    void tellPlayerTheOutputSize();

    std::shared_ptr<media::MediaPlayer> m_player;
    std::shared_ptr<FrameObserver> m_observer;
    media::VideoGravity m_gravity { media::VideoGravity::AspectFit };
};

} // namespace platform::ui
