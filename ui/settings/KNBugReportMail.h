#pragma once

#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/Result.h"

#include <string>
#include <vector>

namespace kinora {

// The bug report: a new mail to the support address in the desktop's mail program
// (xdg-email), its subject naming the product and version, its body empty.
class KNBugReportMail {
public:
    // "Kinora (VERSION) - BUG REPORT".
    static std::string subject(const std::string& version);
    // The mail helper's arguments, each one argument of its own (no shell reads them).
    static std::vector<std::string> command(const std::string& version);
    // Whether the mail helper is installed (found in PATH).
    static bool mailHelperInstalled();
    static platform::Status compose(platform::ProcessLauncher&, const std::string& version);
};

} // namespace kinora
