#pragma once

#include "ui/chrome/YCWebPageViewController.h"

#include <filesystem>

namespace kinora {

// The FAQ: the application's page "faq.html" in the interface language.
class KNSettingsFAQViewController : public YCWebPageViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "KNSettingsFAQViewController";

    // The page of the language in use ("<code>.lproj/faq.html" among the resources),
    // else the development language's.
    static std::filesystem::path pageFile();

    void viewDidLoad() override;
};

} // namespace kinora
