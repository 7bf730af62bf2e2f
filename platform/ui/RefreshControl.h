#pragma once

#include "platform/ui/Control.h"

namespace platform::ui {

// The pull-to-refresh control of a scroll view: pulling the content down past its
// threshold and letting go starts refreshing and sends value-changed; the owner calls
// endRefreshing when the new content is in.
class RefreshControl : public Control {
public:
    static constexpr double kThreshold = 60;

    RefreshControl();

    bool refreshing() const { return m_refreshing; }
    bool isRefreshing() const { return m_refreshing; }
    void beginRefreshing();
    void endRefreshing();
    Color tintColor() const { return m_tint; }
    void setTintColor(Color c) { m_tint = c; setNeedsDisplay(); }

    void draw(GraphicsContext&, Rect dirty) const override;

private:
    bool m_refreshing { false };
    Color m_tint { Color::grey() };
};

} // namespace platform::ui
