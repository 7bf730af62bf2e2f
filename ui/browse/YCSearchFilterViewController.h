/*
 * Declares the filter screen, which is both the data source and the delegate of its own table and
 * reports to a KNSearchFilterViewControllerDelegate. The search screen owns it, reads
 * selectedFilterItems() when it builds a video query and resets it to the defaults before each new
 * search.
 */
#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "service/YCSearchFilterItem.h"
#include "ui/browse/KNSearchFilterViewControllerDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

// The video-search filters: one section per filter (order, publish date, duration), one
// row per choice, a checkmark on the chosen row of each section. It starts on the
// defaults; the search screen reads selectedFilterItems() when it searches.
class YCSearchFilterViewController : public platform::ui::ViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate {
public:
    // The identifier under which a storyboard may supply this screen; the search screen builds one
    // directly if none comes.
    static constexpr const char* kStoryboardIdentifier = "KNSearchFilterTableViewController";
    // The reuse identifier registered in viewDidLoad for plain table cells.
    static constexpr const char* kCellIdentifier = "KNSearchFilterCell";

    YCSearchFilterViewController();

    std::weak_ptr<KNSearchFilterViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<KNSearchFilterViewControllerDelegate> d) { m_delegate = std::move(d); }
    // True once a different row has been picked; nothing here clears it.
    bool hasChange() const { return m_hasChange; }
    // Rows per section, in the same order as filterSections().
    const std::vector<std::vector<YCSearchFilterItem::Pointer>>& filterSelections() const { return m_filterSelections; }
    const std::vector<std::string>& filterSections() const { return m_filterSections; }
    const YCSearchFilterItem::Selection& selectedFilterItems() const { return m_selectedFilterItems; }
    // Replaces the choices and redraws the table if it exists; does not touch hasChange().
    void setSelectedFilterItems(YCSearchFilterItem::Selection);
    std::shared_ptr<platform::ui::BarButtonItem> doneButton() const { return m_doneButton; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }

    // True when the row's item has the same title as the chosen item of its section.
    bool shouldCheckCellAtIndexPath(const platform::ui::IndexPath&) const;
    // Bound to the Done button; only forwards to the delegate.
    void didTapDoneButton();

    void loadView() override;
    void viewDidLoad() override;

    int numberOfSectionsInTableView(platform::ui::TableView&) override { return static_cast<int>(m_filterSections.size()); }
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::View> viewForHeaderInSection(platform::ui::TableView&, int section) override;
    // Matches the 28-high view built in viewForHeaderInSection.
    double heightForHeaderInSection(platform::ui::TableView&, int) override { return 28; }
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

private:
    // Null for any path outside the loaded sections and rows.
    YCSearchFilterItem::Pointer itemAt(const platform::ui::IndexPath&) const;
    void configureCell(platform::ui::TableViewCell&, const platform::ui::IndexPath&) const;

    // Weak, so the screen does not keep its delegate alive.
    std::weak_ptr<KNSearchFilterViewControllerDelegate> m_delegate;
    bool m_hasChange { false };
    std::vector<std::vector<YCSearchFilterItem::Pointer>> m_filterSelections;
    std::vector<std::string> m_filterSections;
    // The chosen item per section name; starts as the defaults.
    YCSearchFilterItem::Selection m_selectedFilterItems;
    std::shared_ptr<platform::ui::BarButtonItem> m_doneButton;
    std::shared_ptr<platform::ui::TableView> m_tableView;
};

} // namespace kinora
