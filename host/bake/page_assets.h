#pragma once

#include <string_view>

// The web page's parts, made at build time from host/bake/page/ and the
// pinned three.js of tools/web.
namespace page_assets {

// The page, with @NAME@ where the page writer puts a recording's own:
// @GENERATOR@, @TITLE@, @DATA@, @GLB@ and @SCRIPT@. three.js's licence is in it.
extern const std::string_view kTemplate;
// The player (page/player.js) bundled with three.js, for @SCRIPT@.
extern const std::string_view kScript;
// three.js's version, as its package gives it.
extern const std::string_view kThreeVersion;

}  // namespace page_assets
