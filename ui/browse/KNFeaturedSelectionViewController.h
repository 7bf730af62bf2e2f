/*
 * Declares the feed menu and the interface its owner implements to hear about a changed choice.
 * The controller is its own table data source and delegate. setupSelections builds the three
 * parallel tables m_section, m_titles and m_values with one entry per section, and with one title
 * and one address per row.
 */
#pragma once

#include "platform/ui/TableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

// Forward-declared because the delegate's callback takes the controller by reference.
class KNFeaturedSelectionViewController;

class KNFeaturedSelectionViewControllerDelegate {
public:
    virtual ~KNFeaturedSelectionViewControllerDelegate() = default;
    // Called after each row selection, once the new index path is stored.
    virtual void selectionDidChange(KNFeaturedSelectionViewController&) = 0;
};

// The list of what the featured screen can show: the account's feeds (signed in), the
// standard feeds of the region, and the categories. One row carries the checkmark.
class KNFeaturedSelectionViewController : public YCAdsDisplayViewController, public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    KNFeaturedSelectionViewController();

    void setDelegate(std::weak_ptr<KNFeaturedSelectionViewControllerDelegate> d) { m_delegate = std::move(d); }
    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }

    void loadCategories();
    // Rebuilds the rows (region and sign-in may have changed); reset selects the first row.
    void setupSelections(bool reset);
    const std::vector<std::string>& sections() const { return m_section; }
    const platform::ui::IndexPath& selectedIndexPath() const { return m_selectedIndexPath; }
    void selectRow(const platform::ui::IndexPath&);
    std::string selectedTitle() const;
    std::string selectedValue() const;
    std::string selectedSection() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::ui::TableView&) override { return static_cast<int>(m_section.size()); }
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(platform::ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

private:
    // Held weakly: the owner that sets itself as delegate also keeps this controller, so a strong
    // pointer would form a cycle.
    std::weak_ptr<KNFeaturedSelectionViewControllerDelegate> m_delegate;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::vector<std::string> m_section;
    std::vector<std::vector<std::string>> m_titles;
    std::vector<std::vector<std::string>> m_values;
    platform::ui::IndexPath m_selectedIndexPath { 0, 0 };
    // Category titles and codes copied by loadCategories, kept in step by index.
    std::vector<std::string> m_categoryKeys;
    std::vector<std::string> m_categoryObjects;
};

} // namespace kinora
