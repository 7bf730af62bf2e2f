#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/HttpRequest.h"

namespace platform::web {

class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// What a web view asks and tells its delegate, on the main thread. Every callback is
// optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every load, the first one and each redirect; false stops the load
    // quietly (no failure is reported).
    virtual bool shouldStartLoadWithRequest(WebView&, const net::HttpRequest&, WebViewNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void didFailLoadWithError(WebView&, const Error&) {}
};

} // namespace platform::web
