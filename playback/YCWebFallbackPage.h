#pragma once

#include "platform/web/WebView.h"

#include <memory>
#include <string>

namespace kinora {

// The hidden web view of the playback fallback: it loads the service's mobile watch page
// with inline media allowed to play without a user action, so its player announces the
// page's media; stop() blanks it. Main thread only.
class YCWebFallbackPage {
public:
    YCWebFallbackPage();

    void load(const std::string& url);
    void stop();
    bool isShowing() const { return !m_webView->isHidden(); }
    const platform::web::WebView& webView() const { return *m_webView; }

private:
    std::shared_ptr<platform::web::WebView> m_webView;
};

} // namespace kinora
