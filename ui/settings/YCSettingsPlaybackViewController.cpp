/*
 * Runs the online player's settings page, a three-section grouped table. Section 0 shows the
 * current quality and pushes a pick-one list, section 1 toggles background video and section 2
 * toggles automatic full screen. Cells read their values each time they are built, and each value
 * is written as soon as a switch flips or a quality is picked. The quality list reports back
 * through onSelectChangedToIndex, which stores the index and reloads the table so the row's detail
 * text follows.
 */
#include "ui/settings/YCSettingsPlaybackViewController.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/OfflineFeatures.h"
#include "core/YCSettings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "ui/chrome/KNScenes.h"
#include "core/Localized.h"
#include "ui/settings/YCSettingSwitchCell.h"
#include "ui/settings/YCSettingsCellSection.h"
#include "ui/settings/YCSettingsScenes.h"
#include "ui/settings/YCSettingsSelectionInputViewController.h"
#include "ui/settings/YCSettingsTableStyle.h"

namespace kinora {

using namespace platform::ui;

YCSettingsPlaybackViewController::YCSettingsPlaybackViewController()
{
    // The title is chosen once, at construction, and differs when offline features exist so that
    // the two player pages can be told apart.
    setTitle(localized(OfflineFeatures::enabled() ? "Online_Player" : "Player"));
}

void YCSettingsPlaybackViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    m_tableView = YCSettingsTableStyle::makeTable(container()->bounds());
    container()->addSubview(m_tableView);
}

void YCSettingsPlaybackViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    auto self = std::dynamic_pointer_cast<YCSettingsPlaybackViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
}

void YCSettingsPlaybackViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    // Clears the highlight left on the quality row when returning from the pushed list.
    if (auto selected = m_tableView->indexPathForSelectedRow())
        m_tableView->deselectRowAtIndexPath(*selected, true);
}

std::shared_ptr<TableViewCell> YCSettingsPlaybackViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    if (path.section == 0) {
        auto cell = table.dequeueReusableCellWithIdentifier("DetailCell");
        cell->textLabel()->setText(localized("Video_Quality"));
        // An unset quality string shows as an empty detail.
        cell->detailTextLabel()->setText(YCSettings::playbackQualityString().value_or(""));
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    auto cell = std::static_pointer_cast<YCSettingSwitchCell>(table.dequeueReusableCellWithIdentifier("SwitchCell"));
    // Sections 1 and 2 share the switch cell and the section picks label and value; for example,
    // section 2 gives Auto_Fullscreen and YCSettings::autoFullscreen().
    cell->textLabel()->setText(localized(path.section == 1 ? "Allow_Background_Video" : "Auto_Fullscreen"));
    cell->switchControl()->setOn(path.section == 1 ? YCSettings::allowBackgroundVideo() : YCSettings::autoFullscreen());
    // Reused cells may keep a target from an earlier row; clearing first keeps a single callback
    // per toggle.
    cell->switchControl()->removeAllActions();
    cell->switchControl()->addTarget(std::dynamic_pointer_cast<YCSettingsPlaybackViewController>(shared_from_this()), &YCSettingsPlaybackViewController::didSwitchValueChanged,
        ControlEventValueChanged);
    return cell;
}

std::optional<std::string> YCSettingsPlaybackViewController::titleForFooterInSection(TableView&, int section)
{
    // Indexed by section, and the range check below keeps the lookup inside the three entries, so
    // sections -1 or 3 get no footer.
    static const char* const footers[] = { "Video_Quality_Detail", "Allow_Background_Video_Detail", "Auto_Fullscreen_Detail" };
    if (section < 0 || section > 2)
        return std::nullopt;
    return localized(footers[section]);
}

std::optional<IndexPath> YCSettingsPlaybackViewController::willSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    // Only the quality row can be selected; taps on the switch rows' cells do nothing.
    if (path.section != 0)
        return std::nullopt;
    return path;
}

void YCSettingsPlaybackViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    if (path.section != 0)
        return;
    // The storyboard can build the selection screen by identifier only after the scenes are
    // registered; after the first time, the call returns at once.
    registerSettingsScenes();
    auto selection = std::dynamic_pointer_cast<YCSettingsSelectionInputViewController>(
        KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier(YCSettingsSelectionInputViewController::kStoryboardIdentifier));
    // If the scene is missing or is not a selection screen, the page stays where it is.
    if (!selection)
        return;
    selection->setTitle(localized("Quality"));
    selection->setSelections({ "240p", "360p", "720p", "1080p" });
    // The stored quality doubles as the row index into the four labels, so quality 2 puts the
    // checkmark on 720p.
    selection->setSelectedIndex(static_cast<int>(YCSettings::playbackQuality()));
    selection->setFooterText(localized("Video_Quality_Selection_Detail"));
    // Pushed style makes the list report every tap at once instead of waiting for Done.
    selection->setModalViewStyle(false);
    // The list keeps this page only as a weak delegate, so it does not hold the page alive.
    selection->setDelegate(std::dynamic_pointer_cast<YCSettingsSelectionInputDelegate>(shared_from_this()));
    if (auto navigation = navigationController())
        navigation->pushViewController(selection, true);
}

void YCSettingsPlaybackViewController::onSelectChangedToIndex(YCSettingsSelectionInputViewController*, int index)
{
    // The index is the quality code.
    YCSettings::setPlaybackQuality(index);
    // Reloading rebuilds the quality row with the new detail text.
    m_tableView->reloadData();
}

void YCSettingsPlaybackViewController::didSwitchValueChanged(Control& sender)
{
    // The section tells the two switches apart; section 0 has no switch and falls through both
    // branches.
    const auto section = sectionOfControlInTable(sender, *m_tableView);
    const bool on = static_cast<Switch&>(sender).isOn();
    if (section == 1) {
        YCSettings::setAllowBackgroundVideo(on);
    } else if (section == 2) {
        // Auto full screen is written through Preferences under its key rather than through
        // YCSettings, then the standard user defaults are synchronized.
        Preferences::setBool(on, keys::kAutoFullscreen);
        platform::UserDefaults::standardUserDefaults().synchronize();
    }
}

} // namespace kinora
