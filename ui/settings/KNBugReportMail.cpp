/*
 * Builds the bug report mail and starts the mail helper. command passes the subject, an empty body
 * and the support address as separate arguments, and compose hands them to the caller's launcher.
 * mailHelperInstalled looks for the helper by walking PATH.
 */
#include "ui/settings/KNBugReportMail.h"

#include "core/ProductSwitches.h"
#include "platform/foundation/Log.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace kinora {

namespace {
constexpr const char* kMailHelper = "xdg-email";
} // namespace

std::string KNBugReportMail::subject(const std::string& version)
{
    return platform::formatPlaceholders("%@ (%@) - BUG REPORT", { ProductSwitches::shortProductName, version });
}

std::vector<std::string> KNBugReportMail::command(const std::string& version)
{
    return { kMailHelper, "--subject", subject(version), "--body", "", ProductSwitches::supportMailAddress };
}

bool KNBugReportMail::mailHelperInstalled()
{
    const char* path = std::getenv("PATH");
    const std::string list = path ? path : "";
    std::size_t start = 0;
    // Splits PATH on ':' and skips empty entries. For "/usr/bin::/bin" it checks /usr/bin, then
    // /bin; an unset PATH checks nothing.
    while (start <= list.size()) {
        const auto end = list.find(':', start);
        const auto directory = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!directory.empty()) {
            const auto candidate = std::filesystem::path(directory) / kMailHelper;
            // The helper counts as installed only if the file is executable.
            if (::access(candidate.c_str(), X_OK) == 0)
                return true;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

platform::Status KNBugReportMail::compose(platform::ProcessLauncher& launcher, const std::string& version)
{
    return launcher.launch(command(version));
}

} // namespace kinora
