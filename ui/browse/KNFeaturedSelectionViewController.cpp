/*
 * Builds and tracks the menu of feeds the featured screen can show, as three parallel tables:
 * section keys, row titles and feed addresses. The constructor copies the category table first,
 * because setupSelections reuses those copies as the last section. setupSelections then lays out
 * the sections, prepending the account section when signed in, and keeps the selected index path
 * within range. The table view reads the same tables through the data source methods. selectRow
 * moves the checkmark and tells the delegate, which reads the choice back through selectedTitle,
 * selectedValue and selectedSection.
 */
#include "ui/browse/KNFeaturedSelectionViewController.h"

#include "core/Localized.h"
#include "platform/ui/Screen.h"
#include "service/FeedAddresses.h"
#include "service/FeedAccountSession.h"
#include "ui/browse/KNBrowseTables.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

KNFeaturedSelectionViewController::KNFeaturedSelectionViewController()
{
    loadCategories();
    setupSelections(false);
}

void KNFeaturedSelectionViewController::loadCategories()
{
    // Both vectors are cleared first, so a repeated call replaces the category lists rather than
    // appending to them.
    m_categoryKeys.clear();
    m_categoryObjects.clear();
    for (auto& [title, code] : KNBrowseTables::categories()) {
        m_categoryKeys.push_back(title);
        m_categoryObjects.push_back(code);
    }
}

void KNFeaturedSelectionViewController::setupSelections(bool reset)
{
    using F = FeedAddresses::StandardFeed;
    m_section = { "Featured", "Categories" };
    m_titles = { { "Trending", "Featured", "Top Rated", "Most Viewed", "Most Recent" }, m_categoryKeys };
    m_values = { { FeedAddresses::standardFeed(F::Trending), FeedAddresses::standardFeed(F::Featured), FeedAddresses::standardFeed(F::TopRated),
                     FeedAddresses::standardFeed(F::MostViewed), FeedAddresses::standardFeed(F::MostRecent) },
        m_categoryObjects };
    // Inserting at the front shifts every other section down by one. With an account, "Featured"
    // is section 1 and the categories section 2; otherwise they are 0 and 1.
    if (FeedAccountSession::shared()->isSignedIn()) {
        m_section.insert(m_section.begin(), "Account");
        m_titles.insert(m_titles.begin(), { "Subscriptions", "Recommended" });
        m_values.insert(m_values.begin(), { FeedAddresses::newSubscriptionVideos(), FeedAddresses::myFeed("recommendations") });
    }
    // Without reset, the index path is kept as numbers, so after a sign-in change it may name a
    // different row than before.
    if (reset)
        m_selectedIndexPath = { 0, 0 };
    // A position that no longer exists falls back to the first row.
    if (m_selectedIndexPath.section >= static_cast<int>(m_section.size())
        || m_selectedIndexPath.row >= static_cast<int>(m_titles[static_cast<std::size_t>(m_selectedIndexPath.section)].size()))
        m_selectedIndexPath = { 0, 0 };
    if (m_tableView)
        m_tableView->reloadData();
}

// Titles are stored as keys and localized on the way out; selectedValue and selectedSection return
// their entries unchanged.
std::string KNFeaturedSelectionViewController::selectedTitle() const
{
    return localized(m_titles[static_cast<std::size_t>(m_selectedIndexPath.section)][static_cast<std::size_t>(m_selectedIndexPath.row)]);
}

std::string KNFeaturedSelectionViewController::selectedValue() const
{
    return m_values[static_cast<std::size_t>(m_selectedIndexPath.section)][static_cast<std::size_t>(m_selectedIndexPath.row)];
}

std::string KNFeaturedSelectionViewController::selectedSection() const
{
    return m_section[static_cast<std::size_t>(m_selectedIndexPath.section)];
}

void KNFeaturedSelectionViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    m_tableView = std::make_shared<TableView>(container()->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setAccessibilityIdentifier("FeaturedSelection");
    m_tableView->setBackgroundColor(Color::white(0.18));
    m_tableView->setSeparatorColor(Color::white(0.28));
    m_tableView->setScrollsToTop(false);
    container()->addSubview(m_tableView);
}

void KNFeaturedSelectionViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    auto self = std::static_pointer_cast<KNFeaturedSelectionViewController>(shared_from_this());
    m_tableView->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(id); }, "SelectionCell");
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
}

void KNFeaturedSelectionViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    // Reselects the stored row without scrolling, so the table's highlight matches the checkmark
    // each time the list appears.
    m_tableView->selectRowAtIndexPath(m_selectedIndexPath, false, TableViewScrollPosition::None);
}

int KNFeaturedSelectionViewController::numberOfRowsInSection(TableView&, int section)
{
    return static_cast<int>(m_titles[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<TableViewCell> KNFeaturedSelectionViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier("SelectionCell");
    const auto& title = m_titles[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
    // Category titles come from the category table and are shown through localization too.
    cell->textLabel()->setText(localized(title));
    cell->textLabel()->setTextColor(YCPalette::lightTextColor());
    cell->setBackgroundColor(Color::clear());
    // Rows that scroll into view later get their checkmark here, since selectRow only updates the
    // cells the table returns at that moment.
    cell->setAccessoryType(path == m_selectedIndexPath ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
    return cell;
}

std::optional<std::string> KNFeaturedSelectionViewController::titleForHeaderInSection(TableView&, int section)
{
    return localized(m_section[static_cast<std::size_t>(section)]);
}

void KNFeaturedSelectionViewController::selectRow(const IndexPath& path)
{
    // The old path is saved before the field changes so that its checkmark can be cleared.
    const IndexPath previous = m_selectedIndexPath;
    m_selectedIndexPath = path;
    if (m_tableView) {
        if (auto old = m_tableView->cellForRowAtIndexPath(previous))
            old->setAccessoryType(TableViewCellAccessoryType::None);
        if (auto now = m_tableView->cellForRowAtIndexPath(path))
            now->setAccessoryType(TableViewCellAccessoryType::Checkmark);
    }
    // The delegate is told even when the same row is chosen again, but only if the delegate still
    // exists.
    if (auto d = m_delegate.lock())
        d->selectionDidChange(*this);
}

void KNFeaturedSelectionViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    selectRow(path);
}

} // namespace kinora
