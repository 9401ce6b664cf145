/*
 * Builds a self-contained HTML page that carries the baked model, its timing data and the player
 * script inline. htmlPage() first prepares the text for each placeholder, escaped for the place it
 * lands in, then copies the template once from front to back, replacing placeholders as it meets
 * them. The helpers above it do the base64, JSON and HTML encoding.
 */
#include "bake/html_page.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "bake/page_assets.h"
#include "render/gl_frame.h"
#include "zorbel_version.h"

namespace {

// OpenGL's default ambient reflectance of a material; the drawing library
// sets only the diffuse one.
constexpr float kMaterialAmbient = 0.2f;

// Each group of 3 bytes becomes 4 digits of 6 bits, with missing bytes taken as zero. The single
// byte 0x41 makes value 0x410000, whose first two digits are both 16, so the result is "QQ==".
std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned value = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and
            // overwrite the bits already gathered.
            value = value << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // n bytes need n + 1 digits; '=' fills the rest of the group.
            text += k <= n ? kDigits[(value >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return text;
}

// As a JSON string, inside a <script> element: no '<' to end it early.
std::string jsonString(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        // Taken as unsigned, the bytes of UTF-8 sequences are above 0x20 and pass through
        // unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string htmlText(const std::string& text) {
    std::string html;
    for (const char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            default:
                html += c;
        }
    }
    return html;
}

// A number as JSON gives it back: %.17g gives a double back exactly, %.9g a
// float.
std::string number(double value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// Gives a JSON array, "[]" for no values. A size above 1 means that something follows the bracket,
// so a comma is due.
template <typename Values>
std::string numbers(const Values& values, int digits) {
    std::string json = "[";
    for (const auto& value : values) {
        if (json.size() > 1) {
            json += ',';
        }
        json += number(value, digits);
    }
    return json + "]";
}

}  // namespace

std::string htmlPage(const DrawRecording& recording, const Glb& glb) {
    const std::string model = recording.modelName.empty() ? "plug-in" : recording.modelName;
    const std::size_t frames = recording.frames.size();
    const std::string title = model + ": " + std::to_string(frames) +
                              (frames == 1 ? " frame" : " frames") + " played by plugin-host";
    // Host times are doubles and get 17 digits below, while the key times and colours get 9.
    std::vector<double> hostTimes;
    for (const DrawRecording::Frame& frame : recording.frames) {
        hostTimes.push_back(frame.time);
    }
    const std::string data =
        "{\"title\":" + jsonString(title) + ",\"frames\":" + std::to_string(frames) +
        ",\"hostTimes\":" + numbers(hostTimes, 17) + ",\"keyTimes\":" + numbers(glb.frameTimes, 9) +
        ",\"background\":" +
        numbers(std::vector<float>(kBackground.begin(), kBackground.begin() + 3), 9) +
        ",\"ambient\":" + number(kSceneAmbient[0] * kMaterialAmbient, 9) + "}";

    const std::string_view page = page_assets::kTemplate;
    // The title appears twice under different rules: as HTML text for @TITLE@ and as a JSON string
    // within @DATA@.
    const std::pair<std::string_view, std::string> fills[] = {
        {"@GENERATOR@", "zorbel plugin-host " ZORBEL_VERSION},
        {"@TITLE@", htmlText(title)},
        {"@DATA@", data},
        {"@GLB@", base64(glb.bytes)},
        {"@SCRIPT@", std::string(page_assets::kScript)},
    };
    std::string html;
    // Base64 grows the model by a third, so 3000 bytes take 4000 characters; the constant leaves
    // room for the other fills.
    html.reserve(page.size() + page_assets::kScript.size() + glb.bytes.size() * 4 / 3 + 4096);
    // at is the first template character not yet copied. It moves over the template alone, so an
    // '@' or a placeholder name inside inserted text is never expanded.
    std::size_t at = 0;
    for (;;) {
        const std::size_t mark = page.find('@', at);
        bool filled = false;
        if (mark != std::string_view::npos) {
            for (const auto& [name, text] : fills) {
                if (page.substr(mark, name.size()) == name) {
                    html.append(page.substr(at, mark - at)).append(text);
                    at = mark + name.size();
                    filled = true;
                    break;
                }
            }
        }
        // No '@' is left, so the rest of the template is copied and the page is done; this is the
        // loop's only way out.
        if (mark == std::string_view::npos) {
            html.append(page.substr(at));
            return html;
        }
        // An '@' that starts no known name is ordinary text. Copying it and stepping past it keeps
        // the search from finding the same one forever.
        if (!filled) {
            html.append(page.substr(at, mark + 1 - at));
            at = mark + 1;
        }
    }
}
