/*
 * Declares the genre list screen: an ads-chrome view controller that is the data source and the
 * delegate of its own table, with rows drawn from the stored genres.
 */
#pragma once

#include "platform/ui/TableView.h"
#include "ui/browse/KNBrowseTables.h"
#include "ui/chrome/YCAdsDisplayViewController.h"

#include <memory>
#include <vector>

namespace kinora {

// The movie genres; a genre opens its trending chart.
class YMCategoryBrowseViewController : public YCAdsDisplayViewController, public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    YMCategoryBrowseViewController();

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    const std::vector<KNBrowseTables::Genre>& genres() const { return m_genres; }
    // Pushes the genre's chart; false for an unknown code.
    bool openGenreWithCode(const std::string& code, bool animated);

    void loadView() override;
    void viewDidLoad() override;

    // The section index is ignored, so every section reports the full genre count, and an empty
    // m_genres gives a table with no rows.
    int numberOfRowsInSection(platform::ui::TableView&, int) override { return static_cast<int>(m_genres.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

private:
    void open(const KNBrowseTables::Genre&, bool animated);

    std::shared_ptr<platform::ui::TableView> m_tableView;
    // The table's backing data; numberOfRowsInSection returns its size.
    std::vector<KNBrowseTables::Genre> m_genres;
};

} // namespace kinora
