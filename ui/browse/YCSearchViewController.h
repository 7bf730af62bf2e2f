#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"
#include "service/KNSearchSuggestionServiceDelegate.h"
#include "service/YCSearchSuggestionService.h"
#include "ui/browse/KNSearchFilterViewControllerDelegate.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

class YCBaseListViewController;
class YCSearchFilterViewController;
class YCSearchSuggestionViewController;

// The search tab: a search field with live suggestions, a switch between videos and
// channels, filters for videos, and the results in an embedded list. It also opens the
// videos of links handed to the application. The tablet and phone variants place the
// field, the suggestions and the filters.
class YCSearchViewController : public platform::ui::ViewController,
                               public platform::ui::SearchBarDelegate,
                               public KNSearchFilterViewControllerDelegate,
                               public KNSearchSuggestionServiceDelegate,
                               public YCContentLoading {
public:
    static constexpr const char* kStoryboardIdentifier = "YCSearchViewController";
    static constexpr int kVideosSegment = 0;
    static constexpr int kChannelsSegment = 1;
    static constexpr double kBarHeight = 44;

    // The variant of the device, listening for video links from its creation on.
    static std::shared_ptr<YCSearchViewController> make();
    ~YCSearchViewController() override;

    std::shared_ptr<platform::ui::SearchBar> searchField() const { return m_searchField; }
    std::shared_ptr<platform::ui::Button> searchMask() const { return m_searchMask; }
    std::shared_ptr<platform::ui::View> listViewContainer() const { return m_listViewContainer; }
    std::shared_ptr<platform::ui::BarButtonItem> filterButton() const { return m_filterButton; }
    std::shared_ptr<platform::ui::SegmentedControl> resultTypeControl() const { return m_resultTypeControl; }
    const std::shared_ptr<YCSearchSuggestionService>& suggestionService() const { return m_suggestionService; }
    std::shared_ptr<YCSearchSuggestionViewController> suggestionViewController() const { return m_suggestionViewController; }
    std::shared_ptr<YCBaseListViewController> videoTableViewController() const { return m_videoTableViewController; }
    std::shared_ptr<YCSearchFilterViewController> filterViewController() const { return m_filterViewController; }

    // Searches the field's text (nothing for an empty one) as videos with the chosen
    // filters or as channels.
    void search();
    void resetFilters();
    // Shows the video in the detail screen, on top of the search tab.
    void openVideiID(const std::string& videoID);
    // A suggestion was chosen: it becomes the text, and it is searched.
    void searchWithSuggestion(const std::string& suggestion);

    void didReceiveSuggestions(const std::vector<std::string>& suggestions) override;

    void searchBarTextDidBeginEditing(platform::ui::SearchBar&) override;
    void searchBarTextDidEndEditing(platform::ui::SearchBar&) override;
    void textDidChange(platform::ui::SearchBar&, const std::string& searchText) override;
    void searchBarSearchButtonClicked(platform::ui::SearchBar&) override;

    void didTapOnSearchMark();
    virtual void onSegmentControllValueChanged();
    virtual void didtapOnFilterButton() {}

    bool isLoadingContent() const override;
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

protected:
    YCSearchViewController();

    // Where the variants put the list container and the mask; the shared screen fills
    // the view below the bar of the switch.
    virtual void layoutContent();
    // Called after the field's editing began or ended.
    virtual void editingDidBegin() {}
    virtual void editingDidEnd() {}
    // Called after the text changed.
    virtual void textDidChangeInField() {}
    // The field each variant makes.
    void setSearchField(std::shared_ptr<platform::ui::SearchBar>);
    std::shared_ptr<platform::ui::View> switchBar() const { return m_switchBar; }

private:
    void observeNotifications();

    std::shared_ptr<platform::ui::SearchBar> m_searchField;
    std::shared_ptr<platform::ui::Button> m_searchMask;
    std::shared_ptr<platform::ui::View> m_listViewContainer;
    std::shared_ptr<platform::ui::View> m_switchBar;
    std::shared_ptr<platform::ui::BarButtonItem> m_filterButton;
    std::shared_ptr<platform::ui::SegmentedControl> m_resultTypeControl;
    std::shared_ptr<YCSearchSuggestionService> m_suggestionService;
    std::shared_ptr<YCSearchSuggestionViewController> m_suggestionViewController;
    std::shared_ptr<YCBaseListViewController> m_videoTableViewController;
    std::shared_ptr<YCSearchFilterViewController> m_filterViewController;
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace kinora
