/*
 * Lists the strings given to setSuggestions, one plain cell each, and sends a tapped one to the
 * search screen through a weak link. The table is made in loadView and wired in viewDidLoad, so
 * setSuggestions before the view loads only stores the list; viewWillAppear then reloads it.
 */
#include "ui/browse/YCSearchSuggestionViewController.h"

#include "platform/ui/Font.h"
#include "ui/browse/YCSearchViewController.h"

namespace kinora {

using namespace platform::ui;

void YCSearchSuggestionViewController::loadView()
{
    ViewController::loadView();
    m_tableView = std::make_shared<TableView>(view()->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setAccessibilityIdentifier("SearchSuggestions");
    m_tableView->setBackgroundColor(Color::white(1));
    m_tableView->setRowHeight(40);
    m_tableView->setScrollsToTop(false);
    view()->addSubview(m_tableView);
}

void YCSearchSuggestionViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<YCSearchSuggestionViewController>(shared_from_this());
    // Plain cells; the dequeue in cellForRowAtIndexPath relies on this registration.
    m_tableView->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(id); }, kCellIdentifier);
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
}

void YCSearchSuggestionViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Catches up with suggestions set while the screen was away.
    m_tableView->reloadData();
}

void YCSearchSuggestionViewController::setSuggestions(std::vector<std::string> suggestions)
{
    m_suggestions = std::move(suggestions);
    if (!m_tableView)
        return;
    m_tableView->reloadData();
    // Scrolling to row 0 needs at least one row, hence the check.
    if (!m_suggestions.empty())
        m_tableView->scrollToRowAtIndexPath({ 0, 0 }, TableViewScrollPosition::Top, false);
}

std::shared_ptr<TableViewCell> YCSearchSuggestionViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // The service's text is shown as plain text, whatever it looks like.
    cell->textLabel()->setText(path.row < static_cast<int>(m_suggestions.size()) ? m_suggestions[static_cast<std::size_t>(path.row)] : std::string());
    cell->textLabel()->setFont(Font::systemFontOfSize(15));
    return cell;
}

void YCSearchSuggestionViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // A row index beyond the stored suggestions is ignored after deselecting.
    table.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || path.row >= static_cast<int>(m_suggestions.size()))
        return;
    // The search screen is held weakly; if it is gone, the tap only deselects.
    if (auto search = m_searchViewController.lock())
        search->searchWithSuggestion(m_suggestions[static_cast<std::size_t>(path.row)]);
}

} // namespace kinora
