#pragma once

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <memory>

namespace kinora {

// The table's footer: a "Load More" button with a spinner at its right while a page loads.
class YCVideoTableViewFooter : public platform::ui::View {
public:
    YCVideoTableViewFooter(platform::ui::Rect frame, bool rich);

    bool rich() const { return m_rich; }
    std::shared_ptr<platform::ui::Button> loadMoreButton() const { return m_loadMoreButton; }
    std::shared_ptr<platform::ui::ActivityIndicatorView> spinner() const { return m_spinner; }
    // Loading: the button is disabled and the spinner runs.
    void setLoading(bool);

    void layoutSubviews() override;

private:
    bool m_rich;
    std::shared_ptr<platform::ui::Button> m_loadMoreButton;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_spinner;
};

} // namespace kinora
