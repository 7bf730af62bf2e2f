/*
 * Declares the online player settings controller. It is the data source and delegate of its own
 * table and also the delegate that receives the quality picked on the pushed selection list.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/settings/YCSettingsSelectionInputDelegate.h"

#include <memory>

namespace kinora {

// The online player's settings: preferred quality (a pushed pick-one list), playing on
// in the background, automatic full screen. Values are read when cells are built and
// written the moment they change.
class YCSettingsPlaybackViewController : public YCAdsDisplayViewController,
                                         public platform::ui::TableViewDataSource,
                                         public platform::ui::TableViewDelegate,
                                         public YCSettingsSelectionInputDelegate {
public:
    YCSettingsPlaybackViewController();

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    // Value-changed target shared by both switch rows, which are told apart by section.
    void didSwitchValueChanged(platform::ui::Control& sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Three sections of one row each, in this order: quality, background video, automatic full
    // screen. The section checks in the .cpp rely on that order.
    int numberOfSectionsInTableView(platform::ui::TableView&) override { return 3; }
    int numberOfRowsInSection(platform::ui::TableView&, int) override { return 1; }
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(platform::ui::TableView&, int section) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    // Called on every tap in the selection list, because this page opens it in pushed style.
    void onSelectChangedToIndex(YCSettingsSelectionInputViewController*, int index) override;

private:
    // Made in loadView; everything that touches the table assumes the view is loaded.
    std::shared_ptr<platform::ui::TableView> m_tableView;
};

} // namespace kinora
