/*
 * Builds the offline player's one-row settings page: a grouped table whose single switch cell
 * mirrors YCSettings' background-local-video flag. loadView makes the table, and viewDidLoad then
 * wires this controller in as the table's data source and delegate, so loadView must run first.
 * Flipping the switch calls didSwitchValueChanged, which writes the new value straight back to
 * YCSettings.
 */
#include "ui/settings/YCSettingsLocalPlaybackViewController.h"

#include "core/YCSettings.h"
#include "core/Localized.h"
#include "ui/settings/YCSettingSwitchCell.h"
#include "ui/settings/YCSettingsCellSection.h"
#include "ui/settings/YCSettingsTableStyle.h"

namespace kinora {

using namespace platform::ui;

YCSettingsLocalPlaybackViewController::YCSettingsLocalPlaybackViewController() { setTitle(localized("Offline_Player")); }

void YCSettingsLocalPlaybackViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    // The table fills the container made by YCAdsDisplayViewController::loadView, so the base call
    // above must come first.
    m_tableView = YCSettingsTableStyle::makeTable(container()->bounds());
    container()->addSubview(m_tableView);
}

void YCSettingsLocalPlaybackViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    // The table is given shared pointers to its data source and delegate, so the controller must
    // already be held by a shared_ptr when the view loads.
    auto self = std::dynamic_pointer_cast<YCSettingsLocalPlaybackViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
}

std::shared_ptr<TableViewCell> YCSettingsLocalPlaybackViewController::cellForRowAtIndexPath(TableView& table, const IndexPath&)
{
    // Any index path gets the same switch cell because the page has one section with one row.
    auto cell = std::static_pointer_cast<YCSettingSwitchCell>(table.dequeueReusableCellWithIdentifier("SwitchCell"));
    cell->textLabel()->setText(localized("Allow_Background_Video"));
    cell->switchControl()->setOn(YCSettings::allowBackgroundLocalVideo());
    // A reused cell may still carry an earlier target; clearing it first means each toggle reports
    // once.
    cell->switchControl()->removeAllActions();
    cell->switchControl()->addTarget(std::dynamic_pointer_cast<YCSettingsLocalPlaybackViewController>(shared_from_this()),
        &YCSettingsLocalPlaybackViewController::didSwitchValueChanged, ControlEventValueChanged);
    return cell;
}

std::optional<std::string> YCSettingsLocalPlaybackViewController::titleForFooterInSection(TableView&, int section)
{
    if (section != 0)
        return std::nullopt;
    return localized("Allow_Background_Video_Detail");
}

// Returning no index path keeps the row from being selected, so only the switch responds to
// touches.
std::optional<IndexPath> YCSettingsLocalPlaybackViewController::willSelectRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }

void YCSettingsLocalPlaybackViewController::didSwitchValueChanged(Control& sender)
{
    // Only the section-0 switch writes the setting; a sender found in any other section is
    // ignored.
    if (sectionOfControlInTable(sender, *m_tableView) == 0)
        YCSettings::setAllowBackgroundLocalVideo(static_cast<Switch&>(sender).isOn());
}

} // namespace kinora
