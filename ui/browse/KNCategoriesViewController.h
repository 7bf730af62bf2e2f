/*
 * Declares the category list screen: a table in the ad container whose data source and delegate
 * are the controller itself, backed by a vector of display-title and code pairs read once at
 * construction.
 */
#pragma once

#include "platform/ui/TableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kinora {

// The categories, one row each; a row opens the category's videos.
class KNCategoriesViewController : public YCAdsDisplayViewController, public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    KNCategoriesViewController();

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    const std::vector<std::pair<std::string, std::string>>& categories() const { return m_categories; }
    // Pushes the category's screen; false for an unknown code.
    bool openCategoryWithCode(const std::string& code, bool animated);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // One section only; its row count is the number of category pairs.
    int numberOfRowsInSection(platform::ui::TableView&, int) override { return static_cast<int>(m_categories.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

private:
    void open(const std::pair<std::string, std::string>&, bool animated);

    std::shared_ptr<platform::ui::TableView> m_tableView;
    // Each pair holds the title shown in the row first and the category code second, in the order
    // open passes them to the detail screen.
    std::vector<std::pair<std::string, std::string>> m_categories;
};

} // namespace kinora
