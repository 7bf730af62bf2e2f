#pragma once

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace kinora {

// A plain screen with a spinner in the middle, shown while something loads.
class YCLoadingViewController : public platform::ui::ViewController {
public:
    std::shared_ptr<platform::ui::ActivityIndicatorView> spinner() const { return m_spinner; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_spinner;
};

} // namespace kinora
