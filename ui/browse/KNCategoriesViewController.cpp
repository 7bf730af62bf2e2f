/*
 * Lists every category from the browse table as a row with a disclosure indicator, and pushes a
 * KNCategoriesDetailViewController for the row tapped or for the category asked for by code. The
 * table is built in loadView inside the ad container and wired to this controller as data source
 * and delegate in viewDidLoad. Its selection is cleared each time the screen reappears. A row's
 * index equals its position in m_categories, so rows, taps and lookups all read the same pair of
 * display title and code.
 */
#include "ui/browse/KNCategoriesViewController.h"

#include "core/Localized.h"
#include "platform/ui/NavigationController.h"
#include "ui/browse/KNBrowseTables.h"
#include "ui/browse/KNCategoriesDetailViewController.h"

namespace kinora {

using namespace platform::ui;

KNCategoriesViewController::KNCategoriesViewController()
    : m_categories(KNBrowseTables::categories())
{
    setTitle(localized("Categories"));
}

void KNCategoriesViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    m_tableView = std::make_shared<TableView>(container()->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setAccessibilityIdentifier("CategoryTable");
    container()->addSubview(m_tableView);
}

void KNCategoriesViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    auto self = std::static_pointer_cast<KNCategoriesViewController>(shared_from_this());
    m_tableView->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(id); }, "KNCategoryCell");
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
}

void KNCategoriesViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    // Returning from a pushed category leaves its row highlighted; this removes the highlight,
    // animated like the appearance.
    if (auto selected = m_tableView->indexPathForSelectedRow())
        m_tableView->deselectRowAtIndexPath(*selected, animated);
}

std::shared_ptr<TableViewCell> KNCategoriesViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier("KNCategoryCell");
    cell->textLabel()->setText(m_categories[static_cast<std::size_t>(path.row)].first);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void KNCategoriesViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    open(m_categories[static_cast<std::size_t>(path.row)], true);
}

bool KNCategoriesViewController::openCategoryWithCode(const std::string& code, bool animated)
{
    // With duplicate codes, the first matching entry wins.
    for (const auto& category : m_categories)
        if (category.second == code) {
            open(category, animated);
            return true;
        }
    return false;
}

void KNCategoriesViewController::open(const std::pair<std::string, std::string>& category, bool animated)
{
    // Without a navigation controller nothing is pushed, yet openCategoryWithCode still reports
    // true for a known code.
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<KNCategoriesDetailViewController>(category.first, category.second), animated);
}

} // namespace kinora
