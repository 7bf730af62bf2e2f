/*
 * Chooses and loads the FAQ page in the current interface language.
 */
#include "ui/settings/KNSettingsFAQViewController.h"

#include "core/Localized.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/LanguageSwitcher.h"

namespace kinora {

std::filesystem::path KNSettingsFAQViewController::pageFile()
{
    const auto resources = platform::resourceDirectory();
    const auto inLanguage = resources / (platform::LanguageSwitcher::shared().currentCode() + ".lproj") / "faq.html";
    std::error_code error;
    // If the current language's page is not a regular file, or the check fails without throwing,
    // the development language's path is returned unchecked.
    if (std::filesystem::is_regular_file(inLanguage, error))
        return inLanguage;
    return resources / (std::string(platform::LanguageSwitcher::kDevelopmentLanguage) + ".lproj") / "faq.html";
}

void KNSettingsFAQViewController::viewDidLoad()
{
    YCWebPageViewController::viewDidLoad();
    setTitle(localized("FAQ"));
    loadHTMLFile(pageFile());
}

} // namespace kinora
