/*
 * Declares the suggestion list shown under the search field. It is its own table's data source and
 * delegate and keeps only a weak link back to the search screen that owns it.
 */
#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

class YCSearchViewController;

// The live suggestions under the search field: one row per suggestion; a tap puts it in
// the field and searches.
class YCSearchSuggestionViewController : public platform::ui::ViewController,
                                         public platform::ui::TableViewDataSource,
                                         public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "KNSearchSuggestionViewController";
    static constexpr const char* kCellIdentifier = "KNSuggestionCell";

    const std::vector<std::string>& suggestions() const { return m_suggestions; }
    // Shows the list from its top.
    void setSuggestions(std::vector<std::string>);
    // Null once the search screen is gone.
    std::shared_ptr<YCSearchViewController> searchViewController() const { return m_searchViewController.lock(); }
    // Set by the search screen when it creates this list.
    void setSearchViewController(std::weak_ptr<YCSearchViewController> s) { m_searchViewController = std::move(s); }
    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // One row per stored suggestion.
    int numberOfRowsInSection(platform::ui::TableView&, int) override { return static_cast<int>(m_suggestions.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

private:
    std::vector<std::string> m_suggestions;
    std::weak_ptr<YCSearchViewController> m_searchViewController;
    std::shared_ptr<platform::ui::TableView> m_tableView;
};

} // namespace kinora
