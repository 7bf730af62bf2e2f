/*
 * Lists the movie genres in a table inside the ads container and pushes a chart screen for the
 * chosen one. Genres come from KNBrowseTables. They are read in viewDidLoad, or on demand by
 * openGenreWithCode, and both row taps and codes end in open.
 */
#include "ui/browse/YMCategoryBrowseViewController.h"

#include "core/Localized.h"
#include "platform/ui/NavigationController.h"
#include "ui/browse/YMBrowseViewController.h"

namespace kinora {

using namespace platform::ui;

YMCategoryBrowseViewController::YMCategoryBrowseViewController()
{
    setTitle(localized("Movies"));
}

void YMCategoryBrowseViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    m_tableView = std::make_shared<TableView>(container()->bounds());
    // The flexible width and height let the table follow the container when it resizes.
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setAccessibilityIdentifier("GenreTable");
    container()->addSubview(m_tableView);
}

void YMCategoryBrowseViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    // The genres are filled here, before the reload, so the table's rows follow m_genres.
    m_genres = KNBrowseTables::genres();
    auto self = std::static_pointer_cast<YMCategoryBrowseViewController>(shared_from_this());
    m_tableView->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(id); }, "GenreCell");
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
}

std::shared_ptr<TableViewCell> YMCategoryBrowseViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier("GenreCell");
    cell->textLabel()->setText(m_genres[static_cast<std::size_t>(path.row)].name);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void YMCategoryBrowseViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    table.deselectRowAtIndexPath(path, true);
    open(m_genres[static_cast<std::size_t>(path.row)], true);
}

bool YMCategoryBrowseViewController::openGenreWithCode(const std::string& code, bool animated)
{
    // This lets a genre open by code before the view has loaded.
    if (m_genres.empty())
        m_genres = KNBrowseTables::genres();
    for (const auto& genre : m_genres)
        if (genre.code == code) {
            open(genre, animated);
            // The result is true once the code matches, even if there is no navigation controller
            // to push onto; an unknown code returns false and opens nothing.
            return true;
        }
    return false;
}

void YMCategoryBrowseViewController::open(const KNBrowseTables::Genre& genre, bool animated)
{
    // Each open builds a new chart screen, which starts loading its own pages once its view loads.
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<YMBrowseViewController>(genre.name, genre.code), animated);
}

} // namespace kinora
