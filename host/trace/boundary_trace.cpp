/*
 * Turns the hooks' calls into text lines and, in replay, feeds recorded inputs back to the
 * plug-in. A hook builds one line in line_ with begin(), the add functions and end(); writeLine()
 * then sends it to the trace file, the frame's fingerprint, or both. input() first replaces the
 * values from the replay trace, then writes its own line. Replay mismatches are kept in error_ and
 * thrown by finish(), which must come before the destructor: that one closes the files and reports
 * nothing.
 */
#include "trace/boundary_trace.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "session/quoted_input.h"
#include "trace/hex_float.h"

BoundaryTrace* BoundaryTrace::active_ = nullptr;

namespace {

constexpr char kHeader[] = "boundary-trace 1";
constexpr char kClosing[] = "end";
constexpr char kInputMark[] = " ->";  // as replay_trace.cpp reads it

// Flushes and closes file, giving the message of what went wrong ("" if all
// was written): what names the file for the user.
std::string closeWritten(std::FILE*& file, const std::string& what) {
    // The writes themselves go unchecked; ferror tells here whether an earlier one failed. errno
    // is saved at once because fclose may change it, and the file is closed even after a failed
    // flush.
    const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    file = nullptr;
    if (written && closed) {
        return "";
    }
    return "cannot write " + what + ": " + std::strerror(!written ? writeError : closeError);
}

std::FILE* createFile(const std::string& path, const std::string& what) {
    // Binary: the same bytes on every platform, no carriage returns.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + what + ": " + std::strerror(errno));
    }
    return file;
}

std::string traceFile(const std::string& shownPath) {
    return "trace file '" + shownPath + "'";
}

std::string fingerprintsFile(const std::string& shownPath) {
    return "fingerprints file '" + shownPath + "'";
}

}  // namespace

BoundaryTrace::BoundaryTrace(const char* program)
    : frameClock_(std::numeric_limits<double>::quiet_NaN()), watch_(program) {
    // Throwing before active_ is set leaves the first trace in place: the destructor, which clears
    // active_, does not run for an object whose constructor threw.
    if (active_ != nullptr) {
        throw std::logic_error("one boundary trace per process");
    }
    active_ = this;
}

BoundaryTrace::~BoundaryTrace() {
    for (std::FILE* file : {file_, fingerprintFile_}) {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    active_ = nullptr;
}

void BoundaryTrace::replayFrom(const std::string& path) {
    replay_ = std::make_unique<ReplayTrace>(path);
}

void BoundaryTrace::recordInto(const std::string& path, const std::string& shownPath) {
    shownPath_ = shownPath;
    file_ = createFile(path, traceFile(shownPath));
    // Written past writeLine(), as the closing line is, so that neither enters a fingerprint and a
    // frame's number is the same with or without a trace file.
    std::fprintf(file_, "%s\n", kHeader);
}

void BoundaryTrace::fingerprintsInto(const std::string& path, const std::string& shownPath) {
    fingerprintsShownPath_ = shownPath;
    fingerprintFile_ = createFile(path, fingerprintsFile(shownPath));
    fingerprinting_ = true;
}

void BoundaryTrace::finish(bool replayedAll) {
    // Must come before the closing line, since fail() may still write an error line. next() uses
    // up an input, so it is asked only when no earlier error stands and the whole trace was
    // played.
    if (error_.empty() && replay_ && replayedAll && replay_->next(recorded_)) {
        fail("replay: the plug-in asked for no more inputs, but line " +
             std::to_string(recorded_.line) + " of the replay trace '" + replay_->path() +
             "' has " + quotedInput(recorded_.request) + " still");
    }
    std::string writeError;
    if (file_ != nullptr) {
        std::fprintf(file_, "%s\n", kClosing);
        writeError = closeWritten(file_, traceFile(shownPath_));
    }
    if (fingerprintFile_ != nullptr) {
        const std::string error =
            closeWritten(fingerprintFile_, fingerprintsFile(fingerprintsShownPath_));
        writeError = writeError.empty() ? error : writeError;
    }
    // Both files are closed by now, whichever error is thrown; a replay error goes before a write
    // error.
    if (!error_.empty()) {
        throw std::runtime_error(error_);
    }
    if (!writeError.empty()) {
        throw std::runtime_error(writeError);
    }
}

// Keeps the first message only. It does not throw, so the plug-in runs on; from then on input()
// stops replaying and leaves the caller's values as they are.
void BoundaryTrace::fail(const std::string& message) {
    if (error_.empty()) {
        error_ = message;
        if (writing()) {
            writeLine("error " + message + "\n");
        }
    }
}

void BoundaryTrace::writeLine(const std::string& line) {
    if (file_ != nullptr) {
        std::fputs(line.c_str(), file_);
    }
    if (fingerprinting_) {
        fingerprint_.add(line);
    }
}

// Starts each frame afresh, so that its number depends on its own lines and not on the frames
// before.
void BoundaryTrace::startFrame() {
    fingerprint_ = FrameFingerprint();
}

void BoundaryTrace::endFrame(int frame) {
    if (!fingerprinting_) {
        return;
    }
    frameFingerprint_ = fingerprint_.value();
    if (fingerprintFile_ != nullptr) {
        std::fprintf(fingerprintFile_, "%d %s\n", frame,
                     FrameFingerprint::hex(frameFingerprint_).c_str());
    }
}

// Overwrites line_, so one line must be ended before the next is begun or its text is lost.
void BoundaryTrace::begin(const char* name) {
    if (writing()) {
        active_->line_ = name;
    }
}

void BoundaryTrace::addInteger(long long value) {
    if (writing()) {
        active_->line_ += ' ' + std::to_string(value);
    }
}

void BoundaryTrace::addEnum(unsigned value) {
    if (writing()) {
        char text[16];
        std::snprintf(text, sizeof text, " 0x%x", value);
        active_->line_ += text;
    }
}

void BoundaryTrace::addReal(double value) {
    if (writing()) {
        active_->line_ += ' ' + hexFloat(value);
    }
}

void BoundaryTrace::addText(const char* text) {
    if (writing()) {
        active_->line_ += ' ';
        // Added as it is: a blank inside text would make traceWords() read it as two words.
        active_->line_ += text;
    }
}

void BoundaryTrace::end() {
    if (writing()) {
        active_->line_ += '\n';
        active_->writeLine(active_->line_);
    }
}

void BoundaryTrace::input(const std::string& request, double* values, int count) {
    if (!watching()) {
        return;
    }
    BoundaryTrace& trace = *active_;
    if (trace.replay_ && trace.error_.empty()) {
        ReplayTrace::Input& recorded = trace.recorded_;
        // Takes the next recorded input whether or not it matches: order alone pairs requests with
        // answers, and the first mismatch ends the replay.
        if (!trace.replay_->next(recorded)) {
            trace.fail("replay: the plug-in asked for " + quotedInput(request) +
                       " after the last input of the replay trace '" + trace.replay_->path() + "'");
        } else if (recorded.request != request) {
            trace.fail("replay: the plug-in asked for " + quotedInput(request) + ", line " +
                       std::to_string(recorded.line) + " of the replay trace '" +
                       trace.replay_->path() + "' answers " + quotedInput(recorded.request));
        } else {
            // The trace was checked to hold as many values as this request takes.
            std::memcpy(values, recorded.values.data(), sizeof(double) * count);
        }
    }
    // Values have been replayed by here even if no line is to be made.
    if (!writing()) {
        return;
    }
    trace.line_ = request + kInputMark;
    for (int i = 0; i < count; ++i) {
        trace.line_ += ' ' + hexFloat(values[i]);
    }
    end();
}

void BoundaryTrace::enterLibrary() {
    // A count rather than a flag, so that library calls may nest: after two enters and one leave
    // the depth is 1 and watching() is still false. Each enter needs its leave.
    if (active_ != nullptr) {
        ++active_->libraryDepth_;
    }
}

void BoundaryTrace::leaveLibrary() {
    if (active_ != nullptr) {
        --active_->libraryDepth_;
    }
}

std::vector<std::string> traceWords(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream in(line);
    // Extraction skips runs of white space, the newline included, so no word is empty and a blank
    // line gives an empty vector.
    for (std::string w; in >> w;) {
        result.push_back(w);
    }
    return result;
}
