#pragma once

#include "platform/ui/ViewController.h"
#include "ui/browse/YCBaseListViewController.h"

#include <memory>
#include <string>

namespace kinora {

// Ready-made list screens, each with the delegate of its entry kind.
class YCBaseTableFactory {
public:
    YCBaseTableFactory() = delete;

    static std::shared_ptr<YCBaseListViewController> videoListViewControllerWithURL(const std::string& url, bool editable,
        const std::shared_ptr<platform::ui::ViewController>& fromViewController = nullptr);
    static std::shared_ptr<YCBaseListViewController> historyListTableViewControllerEditable(bool editable,
        const std::shared_ptr<platform::ui::ViewController>& fromViewController = nullptr);
};

} // namespace kinora
