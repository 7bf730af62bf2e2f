#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/settings/YCSettingsSelectionInputDelegate.h"
#include "ui/settings/YCSettingsSelectionInputViewController.h"

#include <memory>

namespace kinora {

// The cache settings: parallel downloads, Wi-Fi only, the destination folder, automatic
// and one-tap downloading with their qualities (the quality rows only while their switch
// is on and the product offers quality selection). Each change is stored at once and
// announced where the download manager reacts. The destination shown follows renamed and
// deleted folders; an open destination picker closes when the folders change.
class YCSettingsCacheViewController : public YCAdsDisplayViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public YCSettingsSelectionInputDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "KNSettingsCacheViewController";
    static constexpr int kMaxCacheSection = 0;
    static constexpr int kWiFiOnlySection = 1;
    static constexpr int kDestinationSection = 2;
    static constexpr int kAutoCacheSection = 3;
    static constexpr int kQuickCacheSection = 4;

    YCSettingsCacheViewController();

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    const std::shared_ptr<YCSettingsSelectionInputViewController>& maxCacheSelectionViewController() const { return m_maxCacheSelectionViewController; }
    const std::shared_ptr<YCSettingsSelectionInputViewController>& autoCacheQualitySelectionViewController() const { return m_autoCacheQualitySelectionViewController; }
    const std::shared_ptr<YCSettingsSelectionInputViewController>& quickCacheQualitySelectionViewController() const { return m_quickCacheQualitySelectionViewController; }
    const std::shared_ptr<YCSettingsSelectionInputViewController>& destinationSelectionViewController() const { return m_destinationSelectionViewController; }

    // Whether the quality rows are offered (the product's enableQualitySelection unless
    // set otherwise before the page loads).
    bool qualitySelectionEnabled() const { return m_qualitySelectionEnabled; }
    void setQualitySelectionEnabled(bool enabled) { m_qualitySelectionEnabled = enabled; }

    void didCellSwitchChange(platform::ui::Control& sender);
    void onFoldersChanged();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::ui::TableView&) override { return 5; }
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(platform::ui::TableView&, int section) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void onSelectChangedToIndex(YCSettingsSelectionInputViewController*, int index) override;

private:
    std::shared_ptr<YCSettingsSelectionInputViewController> makePicker(const std::string& titleKey, std::vector<std::string> choices, int selectedIndex);
    void push(const std::shared_ptr<YCSettingsSelectionInputViewController>&);

    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<YCSettingsSelectionInputViewController> m_maxCacheSelectionViewController;
    std::shared_ptr<YCSettingsSelectionInputViewController> m_autoCacheQualitySelectionViewController;
    std::shared_ptr<YCSettingsSelectionInputViewController> m_quickCacheQualitySelectionViewController;
    std::shared_ptr<YCSettingsSelectionInputViewController> m_destinationSelectionViewController;
    bool m_qualitySelectionEnabled;
    platform::ObserverToken m_destinationObserver;
    platform::ObserverToken m_foldersObserver;
};

} // namespace kinora
