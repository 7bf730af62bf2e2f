#pragma once

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/CollectionReusableView.h"

#include <memory>

namespace kinora {

// The grid's section footer: a spinner that runs while the next page loads.
class KNBaseCollectionFooter : public platform::ui::CollectionReusableView {
public:
    explicit KNBaseCollectionFooter(platform::ui::Rect frame = {});
    std::shared_ptr<platform::ui::ActivityIndicatorView> spinner() const { return m_spinner; }
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_spinner;
};

} // namespace kinora
