/*
 * Goes over a trace file twice through one handle and one line buffer. The constructor takes lines
 * with readLine and checks them with parse, throwing at the first fault, and gathers the frame
 * count, the input count and the first clock reads. It then rewinds, and next uses the same two
 * methods to stop at one input after another. lineNumber_ serves both passes: it puts the line
 * into error messages and tells readLine where a byte-order mark may stand.
 */
#include "trace/replay_trace.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "session/quoted_input.h"
#include "trace/boundary_trace.h"
#include "trace/hex_float.h"
#include "trace/traced_calls.h"

namespace {

constexpr char kHeader[] = "boundary-trace 1";
constexpr char kClosing[] = "end";
constexpr char kInputMark[] = " ->";
constexpr char kFrameCall[] = "export redraw_driver ";
constexpr char kByteOrderMark[] = "\xef\xbb\xbf";

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// How many values the host gives back for a request; 0 for one it never
// answers.
std::size_t valueCount(const std::string& request) {
    if (request == "getTime" || startsWith(request, "getControlValue ")) {
        return 1;
    }
    if (startsWith(request, "glGetFloatv 0x")) {
        // "glGetFloatv " is 12 characters long, so the conversion starts at the "0x", which
        // strtoul accepts in base 16.
        return static_cast<std::size_t>(readBackValueCount(
            static_cast<unsigned>(std::strtoul(request.c_str() + 12, nullptr, 16))));
    }
    return 0;
}

}  // namespace

// The two extra bytes hold the newline and the terminating nul of a line of the greatest length.
ReplayTrace::ReplayTrace(const std::string& path) : path_(path), buffer_(kMaxLineBytes + 2) {
    std::error_code error;
    // Turns away directories and pipes before opening: the second pass needs a file that can be
    // rewound. With an error_code a failed query gives false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error(
            "replay trace '" + path + "' " +
            (std::filesystem::exists(path, error) ? "is not a regular file" : "does not exist"));
    }
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        throw std::runtime_error("cannot read replay trace '" + path +
                                 "': " + std::strerror(errno));
    }
    bool closed = false;
    Input input;
    while (readLine()) {
        if (lineNumber_ == 1) {
            if (std::strcmp(buffer_.data(), kHeader) != 0) {
                throw std::runtime_error("'" + path + "' is not a boundary trace: line 1 is not '" +
                                         kHeader + "'");
            }
            continue;
        }
        if (closed) {
            fail(" comes after the closing '" + std::string(kClosing) + "' line");
        }
        switch (parse(input)) {
            case Line::input:
                ++inputs_;
                noteClock(input);
                break;
            case Line::end:
                closed = true;
                break;
            case Line::other:
                // Counted at the line that opens the call, so frames_ is already 1 while frame 0's
                // inputs are read.
                frames_ += startsWith(buffer_.data(), kFrameCall) ? 1 : 0;
                break;
        }
    }
    // readLine returns false for a read error too, so this comes before the checks that would call
    // the trace empty or truncated.
    if (std::ferror(file_)) {
        throw std::runtime_error("cannot read replay trace '" + path +
                                 "': " + std::strerror(errno));
    }
    if (lineNumber_ == 0) {
        throw std::runtime_error("replay trace '" + path + "' is empty");
    }
    if (!closed) {
        throw std::runtime_error("replay trace '" + path + "' is truncated: it ends at line " +
                                 std::to_string(lineNumber_) + " without its closing '" + kClosing +
                                 "' line");
    }
    // The line count restarts with the file, so that Input::line and messages match it again; the
    // totals and the clock reads stay.
    std::rewind(file_);
    lineNumber_ = 0;
}

ReplayTrace::~ReplayTrace() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void ReplayTrace::noteClock(const Input& input) {
    // The first clock read of frames 0 and 1, inside their redraw_driver calls.
    if (input.request == "getTime" && (frames_ == 1 || frames_ == 2) &&
        std::isnan(frameClocks_[frames_ - 1])) {
        // A filled entry is no longer nan, so later reads in the frame leave it alone. With 0 read
        // in frame 0 and 0.04 in frame 1, firstStep gives 0.04.
        frameClocks_[frames_ - 1] = input.values[0];
    }
}

// The header and calls without " ->" come back from parse as other and are passed over. input is
// overwritten in place, and left as it was when the result is false.
bool ReplayTrace::next(Input& input) {
    while (readLine()) {
        switch (parse(input)) {
            case Line::input:
                return true;
            case Line::end:
                return false;
            case Line::other:
                break;
        }
    }
    return false;
}

bool ReplayTrace::readLine() {
    if (std::fgets(buffer_.data(), static_cast<int>(buffer_.size()), file_) == nullptr) {
        return false;
    }
    ++lineNumber_;
    length_ = std::strlen(buffer_.data());
    if (length_ > 0 && buffer_[length_ - 1] == '\n') {
        buffer_[--length_] = '\0';
        // A trace saved by an editor: Windows line ends, a byte-order mark.
        if (length_ > 0 && buffer_[length_ - 1] == '\r') {
            buffer_[--length_] = '\0';
        }
        if (lineNumber_ == 1 && std::strncmp(buffer_.data(), kByteOrderMark, 3) == 0) {
            // Moves the length_ - 3 characters after the mark and the nul: with the 16-character
            // header length_ is 19 and 17 bytes move.
            std::memmove(buffer_.data(), buffer_.data() + 3, length_ - 2);
            length_ -= 3;
        }
    } else if (length_ > kMaxLineBytes) {
        // Without a newline, more than kMaxLineBytes characters mean that fgets filled the buffer;
        // otherwise the file ended inside the line.
        fail(" is longer than " + std::to_string(kMaxLineBytes) + " bytes");
    } else {
        // The host ends every line, the closing one too: this one was cut.
        throw std::runtime_error("replay trace '" + path_ + "' is truncated: line " +
                                 std::to_string(lineNumber_) +
                                 " is cut short and the closing 'end' line is missing");
    }
    return true;
}

ReplayTrace::Line ReplayTrace::parse(Input& input) const {
    const char* text = buffer_.data();
    if (std::strcmp(text, kClosing) == 0) {
        return Line::end;
    }
    const char* mark = std::strstr(text, kInputMark);
    if (mark == nullptr) {
        return Line::other;
    }
    // "getTime -> 0x1.8p+1" gives the request "getTime" and the single value 3.
    input.request.assign(text, mark);
    input.values.clear();
    input.line = lineNumber_;
    for (const std::string& word : traceWords(mark + sizeof kInputMark - 1)) {
        double value = 0;
        if (!parseHexFloat(word, value)) {
            fail(": " + quotedInput(word) + " is not a number");
        }
        input.values.push_back(value);
    }
    const std::size_t expected = valueCount(input.request);
    // Comes before the count check, so an unknown request is named as such and not blamed for its
    // number of values.
    if (expected == 0) {
        fail(": " + quotedInput(input.request) + " is not an input the host answers");
    }
    if (input.values.size() != expected) {
        fail(": " + quotedInput(input.request) + " has " + std::to_string(input.values.size()) +
             " value" + (input.values.size() == 1 ? "" : "s") + ", it takes " +
             std::to_string(expected));
    }
    return Line::input;
}

// Names the line readLine took last. The text is joined on without a space, so what starts with
// its own space or colon.
void ReplayTrace::fail(const std::string& what) const {
    throw std::runtime_error("replay trace '" + path_ + "' line " + std::to_string(lineNumber_) +
                             what);
}
