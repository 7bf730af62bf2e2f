/*
 * Runs the cache settings table: five fixed sections whose rows show the download service's
 * current values, switch rows that write preferences, and pick-one lists pushed on the navigation
 * stack. The max-cache picker and the two quality pickers are made once in viewDidLoad; the
 * destination picker is made again on every visit. Each choice comes back through
 * onSelectChangedToIndex, which tells the pickers apart by pointer, stores the value, flushes the
 * defaults and reloads the table. Folder changes arrive as notifications observed through weak
 * references; they close an open destination picker and refresh the destination row.
 */
#include "ui/settings/YCSettingsCacheViewController.h"

#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCVideoDownloadService.h"
#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/ProductSwitches.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCApplicationHooks.h"
#include "ui/settings/YCSettingSwitchCell.h"
#include "ui/settings/YCSettingsCellSection.h"
#include "ui/settings/YCSettingsScenes.h"
#include "ui/settings/YCSettingsTableStyle.h"

namespace kinora {

using namespace platform::ui;

namespace {

// Flushes the user defaults so a stored cache setting reaches storage at once; every preference
// write below calls it, except quick download, which goes through the download service.
void writeCachePreferencesThrough() { platform::UserDefaults::standardUserDefaults().synchronize(); }

// Text for a quality code; an unknown code gives an empty label instead of failing.
std::string cacheQualityLabel(int code) { return KNVideo::qualityOfQualityCode(code).value_or(""); }

} // namespace

// The quality-row flag starts from the product switch; numberOfRowsInSection reads it on every
// call.
YCSettingsCacheViewController::YCSettingsCacheViewController()
    : m_qualitySelectionEnabled(ProductSwitches::enableQualitySelection)
{
    setTitle(localized("Cache"));
}

void YCSettingsCacheViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    // The table fills the container that the base loadView has just built, so the base call must
    // come first.
    m_tableView = YCSettingsTableStyle::makeTable(container()->bounds());
    container()->addSubview(m_tableView);
}

// Builds a pushed, not modal, pick-one list with this page as its delegate; returns null when the
// storyboard gives no picker of this type.
std::shared_ptr<YCSettingsSelectionInputViewController> YCSettingsCacheViewController::makePicker(const std::string& titleKey, std::vector<std::string> choices, int selectedIndex)
{
    registerSettingsScenes();
    auto picker = std::dynamic_pointer_cast<YCSettingsSelectionInputViewController>(
        KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier(YCSettingsSelectionInputViewController::kStoryboardIdentifier));
    if (!picker)
        return nullptr;
    picker->setTitle(localized(titleKey));
    // The cast goes through this class so the shared pointer reaches the delegate base of this
    // same object.
    picker->setDelegate(std::static_pointer_cast<YCSettingsSelectionInputDelegate>(std::static_pointer_cast<YCSettingsCacheViewController>(shared_from_this())));
    picker->setSelections(std::move(choices));
    picker->setSelectedIndex(selectedIndex);
    picker->setModalViewStyle(false);
    return picker;
}

void YCSettingsCacheViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    setTitle(localized("Cache"));
    auto self = std::static_pointer_cast<YCSettingsCacheViewController>(shared_from_this());
    // Max-cache choices are 1 to 5, so the stored count maps to index count − 1. A max of 3
    // selects index 2, and picking index 2 stores 3 again.
    m_maxCacheSelectionViewController = makePicker("Max Cache", { "1", "2", "3", "4", "5" }, YCVideoDownloadService::maxDownload() - 1);
    const std::vector<std::string> qualities { "240p", "360p", "720p", "1080p" };
    // The quality pickers use the stored quality code as the index, and a pick stores the index as
    // the code, so the two are the same number.
    m_autoCacheQualitySelectionViewController = makePicker("Video_Quality", qualities, YCVideoDownloadService::autoCacheQualityCode());
    m_quickCacheQualitySelectionViewController = makePicker("Video_Quality", qualities, YCVideoDownloadService::quickCacheQualityCode());

    // The observers hold only a weak pointer, so a page that is gone is neither kept alive nor
    // called.
    std::weak_ptr<YCSettingsCacheViewController> weak = self;
    auto& center = platform::NotificationCenter::defaultCenter();
    m_destinationObserver = center.addObserver(KNVideoDownloadDestinationChangedNotification, [weak](const platform::Notification&) {
        if (auto page = weak.lock())
            page->onFoldersChanged();
    });
    // The folder observer is added only when a folder service exists, and it listens only to
    // notifications sent by that service.
    if (const auto& folders = StoreServices::shared().folder) {
        // The folder service announces changes of its live list once the list exists.
        (void)folders->fetchedResultsController();
        m_foldersObserver = center.addObserver(KNCoreDataVideoDidChangeContentNotification, [weak](const platform::Notification&) {
            if (auto page = weak.lock())
                page->onFoldersChanged();
        }, static_cast<const YCCoreDataService*>(folders.get()));
    }
    // The table is wired to the page only after the pickers exist, because selecting a row pushes
    // them.
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
}

void YCSettingsCacheViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    // Clears the row left selected when a pushed picker was opened, once the page shows again.
    if (auto selected = m_tableView->indexPathForSelectedRow())
        m_tableView->deselectRowAtIndexPath(*selected, false);
}

int YCSettingsCacheViewController::numberOfRowsInSection(TableView&, int section)
{
    // The auto and quick sections gain a second row, for quality, only while quality selection is
    // offered and their switch is on. For example, with auto download off the auto section has one
    // row.
    if (section == kAutoCacheSection)
        return m_qualitySelectionEnabled && YCVideoDownloadService::autoDownload() ? 2 : 1;
    if (section == kQuickCacheSection)
        return m_qualitySelectionEnabled && YCVideoDownloadService::quickDownload() ? 2 : 1;
    return 1;
}

std::shared_ptr<TableViewCell> YCSettingsCacheViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // Picker rows are the single rows of max cache and destination, plus row 1 of a section (only
    // the auto and quick sections ever have a row 1).
    const bool picker = path.section == kMaxCacheSection || path.section == kDestinationSection || path.row == 1;
    if (picker) {
        auto cell = table.dequeueReusableCellWithIdentifier("PickerCell");
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        if (path.section == kMaxCacheSection) {
            cell->textLabel()->setText(localized("Max Cache"));
            cell->detailTextLabel()->setText(std::to_string(YCVideoDownloadService::maxDownload()));
        } else if (path.section == kDestinationSection) {
            cell->textLabel()->setText(localized("Destination_Folder"));
            cell->detailTextLabel()->setText(YCVideoDownloadService::cacheDestination());
        } else {
            cell->textLabel()->setText(localized("Video_Quality"));
            // The quality label is looked up from the stored code of the row's own section.
            cell->detailTextLabel()->setText(cacheQualityLabel(
                path.section == kAutoCacheSection ? YCVideoDownloadService::autoCacheQualityCode() : YCVideoDownloadService::quickCacheQualityCode()));
        }
        return cell;
    }
    // Every other row is row 0 of the Wi-Fi, auto or quick section; the cast relies on
    // "SwitchCell" giving a YCSettingSwitchCell.
    auto cell = std::static_pointer_cast<YCSettingSwitchCell>(table.dequeueReusableCellWithIdentifier("SwitchCell"));
    bool on = false;
    if (path.section == kWiFiOnlySection) {
        cell->textLabel()->setText(localized("Cache_WiFi_Only"));
        on = YCVideoDownloadService::wifiOnly();
    } else if (path.section == kAutoCacheSection) {
        cell->textLabel()->setText(localized("Auto_Cache"));
        on = YCVideoDownloadService::autoDownload();
    } else {
        cell->textLabel()->setText(localized("Quick_Cache"));
        on = YCVideoDownloadService::quickDownload();
    }
    cell->switchControl()->setOn(on);
    // Old actions are dropped before this page's target is added, so a reused cell never fires
    // twice for one change.
    cell->switchControl()->removeAllActions();
    cell->switchControl()->addTarget(std::static_pointer_cast<YCSettingsCacheViewController>(shared_from_this()),
        &YCSettingsCacheViewController::didCellSwitchChange, ControlEventValueChanged);
    return cell;
}

std::optional<std::string> YCSettingsCacheViewController::titleForFooterInSection(TableView&, int section)
{
    // The destination section has no footer.
    switch (section) {
    case kMaxCacheSection: return localized("Max Cache Warnning");
    case kWiFiOnlySection: return localized("Cache_WiFi_Only_Detail");
    case kAutoCacheSection: return localized("Auto_Cach_Detail");
    case kQuickCacheSection: return localized("Quick_Cache_Detail");
    default: return std::nullopt;
    }
}

std::optional<IndexPath> YCSettingsCacheViewController::willSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    // Only picker rows can be selected; switch rows return nullopt, so a tap changes nothing but
    // the switch.
    const bool selectable = path.section == kMaxCacheSection || path.section == kDestinationSection
        || ((path.section == kAutoCacheSection || path.section == kQuickCacheSection) && path.row == 1);
    if (!selectable)
        return std::nullopt;
    return path;
}

void YCSettingsCacheViewController::push(const std::shared_ptr<YCSettingsSelectionInputViewController>& picker)
{
    // Does nothing without a picker or when the page is not inside a navigation controller.
    if (auto navigation = navigationController(); picker && navigation)
        navigation->pushViewController(picker, true);
}

void YCSettingsCacheViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    if (path.section == kMaxCacheSection) {
        push(m_maxCacheSelectionViewController);
    } else if (path.section == kAutoCacheSection && path.row == 1) {
        push(m_autoCacheQualitySelectionViewController);
    } else if (path.section == kQuickCacheSection && path.row == 1) {
        push(m_quickCacheQualitySelectionViewController);
    } else if (path.section == kDestinationSection) {
        // Without a folder service the destination row does nothing.
        const auto& folders = StoreServices::shared().folder;
        if (!folders)
            return;
        // Made for each visit, so it lists the folders as they are now.
        m_destinationSelectionViewController = makePicker("Destination_Folder", folders->folderNameList(), folders->selectedFolderIndex());
        push(m_destinationSelectionViewController);
    }
}

void YCSettingsCacheViewController::onSelectChangedToIndex(YCSettingsSelectionInputViewController* picker, int index)
{
    // Null pickers and negative indexes are ignored. A picker this page does not hold only reloads
    // the table.
    if (!picker || index < 0)
        return;
    if (picker == m_maxCacheSelectionViewController.get()) {
        // Index 0 to 4 stores 1 to 5, and the new maximum is announced.
        Preferences::setInteger(index + 1, keys::kMaxDownload);
        writeCachePreferencesThrough();
        platform::NotificationCenter::defaultCenter().post(YCSettingsMaxDownloadChangedNotification, this);
    } else if (picker == m_autoCacheQualitySelectionViewController.get()) {
        Preferences::setInteger(index, keys::kAutoDownloadQuality);
        writeCachePreferencesThrough();
    } else if (picker == m_quickCacheQualitySelectionViewController.get()) {
        Preferences::setInteger(index, keys::kQuickDownloadQuality);
        writeCachePreferencesThrough();
    } else if (picker == m_destinationSelectionViewController.get()) {
        const auto& folders = StoreServices::shared().folder;
        // The names are read again and the index checked against them, so if the list has shrunk
        // since the picker was made, the stored destination stays unchanged.
        const auto names = folders ? folders->folderNameList() : std::vector<std::string> {};
        if (index >= static_cast<int>(names.size()))
            return;
        Preferences::setString(names[static_cast<std::size_t>(index)], keys::kCacheDestination);
        writeCachePreferencesThrough();
    }
    // The reload shows the new value in the picker row's detail text.
    m_tableView->reloadData();
}

void YCSettingsCacheViewController::didCellSwitchChange(Control& sender)
{
    // The section comes from the cell that holds the switch. A switch outside a visible cell gives
    // nullopt and matches no branch.
    const auto section = sectionOfControlInTable(sender, *m_tableView);
    const bool on = static_cast<Switch&>(sender).isOn();
    if (section == kWiFiOnlySection) {
        Preferences::setBool(on, keys::kCacheInWiFiOnly);
        writeCachePreferencesThrough();
        // The download manager applies its network rule on the monitor's notification.
        const auto& hooks = YCApplicationHooks::shared();
        // Without a Wi-Fi monitor hook the notification is still posted, with a null sender.
        const auto monitor = hooks.reachWifi ? hooks.reachWifi() : nullptr;
        platform::NotificationCenter::defaultCenter().post(platform::kReachabilityChangedNotification, monitor.get());
    } else if (section == kAutoCacheSection) {
        Preferences::setBool(on, keys::kAutoDownload);
        writeCachePreferencesThrough();
        // Reloading the section adds or removes its quality row to match the new switch state.
        if (m_qualitySelectionEnabled)
            m_tableView->reloadSections({ kAutoCacheSection }, TableViewRowAnimation::Automatic);
    } else if (section == kQuickCacheSection) {
        YCVideoDownloadService::setQuickDownload(on);
        if (m_qualitySelectionEnabled)
            m_tableView->reloadSections({ kQuickCacheSection }, TableViewRowAnimation::Automatic);
    }
}

void YCSettingsCacheViewController::onFoldersChanged()
{
    // A strong reference keeps the page alive until the pop and the reload finish.
    const auto keep = shared_from_this();
    // Only a destination picker that is the top controller is popped, without animation, since its
    // folder list is out of date.
    if (auto navigation = navigationController(); navigation && m_destinationSelectionViewController
        && navigation->topViewController() == m_destinationSelectionViewController)
        navigation->popViewControllerAnimated(false);
    m_tableView->reloadSections({ kDestinationSection }, TableViewRowAnimation::None);
}

} // namespace kinora
