// Test hook: with TESSALY_HOST_PROBE=<script.js> and TESSALY_HOST_PROBE_OUT=<file>, the host runs
// the script's body as an async function in the page once it has loaded and writes the value it
// returns to the file. The smoke test uses it to look inside the real window; without both
// variables nothing happens.
#pragma once

#include <webkit2/webkit2.h>

namespace tessaly::host {

void attach_page_probe_from_environment(WebKitWebView* view);

}  // namespace tessaly::host
