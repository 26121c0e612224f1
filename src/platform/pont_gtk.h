// Command bridge over WebKit's script message handler with reply (window-internal).
#pragma once

#include "bridge/bridge.h"

#include <webkit2/webkit2.h>

namespace talven::platform {

inline constexpr const char* kOriginePage = "talven://app/";

// Defines window.__TALVEN_HOTE__ in pages of our own origin and routes its
// invoke() calls to the dispatcher. `vue` must outlive the manager's messages.
void installerPont(WebKitUserContentManager* gestionnaire, WebKitWebView** vue, const bridge::Dispatcher& dispatcher);

}  // namespace talven::platform
