#pragma once

#include "platform/ui/TableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"

#include <memory>

namespace kinora {

// The settings tab: rows leading to the general, player and cache pages, the support
// page (in the desktop's browser) and the bug report (a mail). Without the offline
// features only the general and player rows are there.
class KNSettingsViewController : public YCAdsDisplayViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "KNSettingsViewController";
    static constexpr int kSupportSection = 4;

    KNSettingsViewController();

    // The stored "UserDefaultHDMode", with its default.
    static bool hdMode();

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    // The bug report, as its row does: a mail when mail can be written, else nothing.
    void reportBug();

    void loadView() override;
    void viewDidLoad() override;

    int numberOfSectionsInTableView(platform::ui::TableView&) override;
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

private:
    std::shared_ptr<platform::ui::TableView> m_tableView;
};

} // namespace kinora
