/*
 * Declares the offline-player settings controller, which is the data source and delegate of its
 * own one-section, one-row table.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"

#include <memory>

namespace kinora {

// The offline player's settings: playing on in the background.
class YCSettingsLocalPlaybackViewController : public YCAdsDisplayViewController,
                                              public platform::ui::TableViewDataSource,
                                              public platform::ui::TableViewDelegate {
public:
    YCSettingsLocalPlaybackViewController();

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    // Value-changed target of the row's switch; the sender is used to find which section it sits
    // in.
    void didSwitchValueChanged(platform::ui::Control& sender);

    void loadView() override;
    void viewDidLoad() override;

    // Fixed shape: one section holding one row, the background-video switch.
    int numberOfSectionsInTableView(platform::ui::TableView&) override { return 1; }
    int numberOfRowsInSection(platform::ui::TableView&, int) override { return 1; }
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(platform::ui::TableView&, int section) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

private:
    // Created in loadView and null before it; the table callbacks and the switch handler assume
    // the view has loaded.
    std::shared_ptr<platform::ui::TableView> m_tableView;
};

} // namespace kinora
