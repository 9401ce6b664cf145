// A build without the web page: its tools refuse --html and "export
// FILE.html" (html_page.h: webPageBuilt).
#include "bake/page_assets.h"

namespace page_assets {

const std::string_view kTemplate;
const std::string_view kScript;
const std::string_view kThreeVersion;

}  // namespace page_assets
