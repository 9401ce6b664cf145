cmake_minimum_required(VERSION 3.25)
# cmake -DTEMPLATE=page.html -DSCRIPT=player.bundle.js -DTHREE=DIR -DOUTPUT=page_assets.cpp -P embed_page.cmake
#
# Writes the web page's parts as a C++ source (bake/page_assets.h): the page
# around the places the page writer fills, with three.js's version and
# licence put in, and the bundled script.
file(READ ${TEMPLATE} template)
file(READ ${SCRIPT} script)
file(READ ${THREE}/LICENSE licence)
file(READ ${THREE}/package.json package)
string(JSON version GET "${package}" version)
string(STRIP "${licence}" licence)
if(licence MATCHES "--")
  message(FATAL_ERROR "three.js's licence holds '--', which would end the page's comment")
endif()
string(REPLACE "@THREE_VERSION@" "${version}" template "${template}")
string(REPLACE "@THREE_LICENCE@" "${licence}" template "${template}")

set(delimiter "zorbel_page")
foreach(part template script version)
  if("${${part}}" MATCHES "\\)${delimiter}\"")
    message(FATAL_ERROR "the page's ${part} holds the raw string's delimiter")
  endif()
endforeach()
file(WRITE ${OUTPUT}.new
"// Made at build time by host/bake/page/embed_page.cmake; not to be edited.
#include \"bake/page_assets.h\"

namespace page_assets {
namespace {
const char kTemplateText[] = R\"${delimiter}(${template})${delimiter}\";
const char kScriptText[] = R\"${delimiter}(${script})${delimiter}\";
}  // namespace
extern const std::string_view kTemplate{kTemplateText, sizeof kTemplateText - 1};
extern const std::string_view kScript{kScriptText, sizeof kScriptText - 1};
extern const std::string_view kThreeVersion = \"${version}\";
}  // namespace page_assets
")
# Unchanged text leaves the file, and what is built of it, as it was.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
