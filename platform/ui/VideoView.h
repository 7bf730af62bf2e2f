#pragma once

#include "platform/media/MediaPlayer.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform::ui {

// Where a video view's newest picture goes on screen, for a shell that composites it
// apart from the rest of the window. Window points.
struct VideoLayer {
    std::shared_ptr<const media::VideoFrame> frame;
    Rect picture; // the whole picture, scaled with the gravity
    Rect clip; // the part of the view on screen
};

// Shows the pictures of a media player, scaled by its gravity, on black. Redraws when the
// player has a new frame, unless a shell composites video: then the view leaves a clear
// hole where the picture goes, a new frame repaints nothing of the tree, and the shell
// draws the picture underneath (videoLayers) so views above the video still show.
class VideoView : public View {
public:
    // Set by a window shell that draws video layers itself; off in headless windows.
    static void setCompositedByShell(bool);
    static bool compositedByShell();
    // The pictures of the visible video views of a window, back to front.
    static std::vector<VideoLayer> videoLayers(const View& root);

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
    void frameArrived();

    std::shared_ptr<media::MediaPlayer> m_player;
    std::shared_ptr<FrameObserver> m_observer;
    media::VideoGravity m_gravity { media::VideoGravity::AspectFit };
    // The picture's place when last drawn; a composited view repaints only when it moves.
    mutable Rect m_drawnPicture;
};

} // namespace platform::ui
