/*
 * Declares the general settings page: a three-section table with one row each, for which the page
 * is data source, delegate and alert delegate at once. The restart alert is identified by its tag
 * when a button is clicked. The observer token holds the registration for locale-change
 * notifications, made in viewDidLoad.
 */
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"

#include <memory>

namespace kinora {

// The general settings: the interface language (the language picker, presented), the
// automatic loading of further list pages and the watch history. A new language reloads
// the page and offers to restart the application.
class YCSettingsGeneralViewController : public YCAdsDisplayViewController,
                                        public platform::ui::TableViewDataSource,
                                        public platform::ui::TableViewDelegate,
                                        public platform::ui::AlertViewDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "YCSettingsGeneralViewController";
    // clickedButtonAtIndex ignores any alert whose tag differs from this one.
    static constexpr int kRestartAlertTag = 100001;

    YCSettingsGeneralViewController();

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    // Target of both switches; it finds the row from the cell that holds the sender.
    void didCellSwitchChange(platform::ui::Control& sender);
    // Called on a locale-changed notification. It retitles, reloads and asks about a restart.
    void onLocaleChanged();

    void loadView() override;
    void viewDidLoad() override;

    // Section 0 is the language row, 1 auto-load, and 2 the watch history.
    int numberOfSectionsInTableView(platform::ui::TableView&) override { return 3; }
    int numberOfRowsInSection(platform::ui::TableView&, int) override { return 1; }
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(platform::ui::TableView&, int section) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void clickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) override;

private:
    std::shared_ptr<platform::ui::TableView> m_tableView;
    platform::ObserverToken m_localeObserver;
};

} // namespace kinora
