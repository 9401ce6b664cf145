#include "boundary_trace.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "hex_float.h"

BoundaryTrace* BoundaryTrace::active_ = nullptr;

namespace {

constexpr char kHeader[] = "boundary-trace 1";
constexpr char kClosing[] = "end";
constexpr char kInputMark[] = " ->";

}  // namespace

BoundaryTrace::BoundaryTrace(const std::string& path, const std::string& replayPath)
    : path_(path), replayPath_(replayPath) {
    if (active_ != nullptr) {
        throw std::logic_error("one boundary trace per process");
    }
    if (!replayPath.empty()) {
        std::ifstream in(replayPath, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read replay trace '" + replayPath + "'");
        }
        int number = 0;
        bool closed = false;
        for (std::string text; std::getline(in, text);) {
            ++number;
            if (number == 1 && text != kHeader) {
                throw std::runtime_error("'" + replayPath + "' is not a boundary trace");
            }
            closed = text == kClosing;
            const auto mark = text.find(kInputMark);
            if (mark == std::string::npos) {
                continue;
            }
            RecordedInput recorded{text.substr(0, mark), {}, number};
            for (const std::string& w : traceWords(text.substr(mark + sizeof kInputMark - 1))) {
                double v = 0;
                if (!parseHexFloat(w, v)) {
                    throw std::runtime_error("replay trace '" + replayPath + "' line " +
                                             std::to_string(number) + ": '" + w +
                                             "' is not a number");
                }
                recorded.values.push_back(v);
            }
            replay_.push_back(std::move(recorded));
        }
        if (!closed) {
            throw std::runtime_error("replay trace '" + replayPath + "' is incomplete");
        }
        replaying_ = true;
    }
    // Binary: the same bytes on every platform, no carriage returns.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        throw std::runtime_error("cannot write trace file '" + path + "'");
    }
    std::fprintf(file_, "%s\n", kHeader);
    active_ = this;
}

BoundaryTrace::~BoundaryTrace() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    active_ = nullptr;
}

void BoundaryTrace::finish() {
    if (error_.empty() && replaying_ && nextReplay_ != replay_.size()) {
        fail("the plug-in asked for " + std::to_string(nextReplay_) +
             " inputs, the replay trace '" + replayPath_ + "' has " +
             std::to_string(replay_.size()));
    }
    std::fprintf(file_, "%s\n", kClosing);
    const bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!error_.empty()) {
        throw std::runtime_error(error_);
    }
    if (!written || !closed) {
        throw std::runtime_error("cannot write trace file '" + path_ + "'");
    }
}

void BoundaryTrace::fail(const std::string& message) {
    if (error_.empty()) {
        error_ = message;
        std::fprintf(file_, "error %s\n", message.c_str());
    }
}

bool BoundaryTrace::recording() {
    return active_ != nullptr && active_->exportDepth_ > 0 && active_->libraryDepth_ == 0;
}

void BoundaryTrace::begin(const char* name) {
    if (active_ != nullptr) {
        active_->line_ = name;
    }
}

void BoundaryTrace::addInteger(long long value) {
    if (active_ != nullptr) {
        active_->line_ += ' ' + std::to_string(value);
    }
}

void BoundaryTrace::addEnum(unsigned value) {
    if (active_ != nullptr) {
        char text[16];
        std::snprintf(text, sizeof text, " 0x%x", value);
        active_->line_ += text;
    }
}

void BoundaryTrace::addReal(double value) {
    if (active_ != nullptr) {
        active_->line_ += ' ' + hexFloat(value);
    }
}

void BoundaryTrace::addText(const char* text) {
    if (active_ != nullptr) {
        active_->line_ += ' ';
        active_->line_ += text;
    }
}

void BoundaryTrace::end() {
    if (active_ != nullptr) {
        active_->line_ += '\n';
        std::fputs(active_->line_.c_str(), active_->file_);
    }
}

void BoundaryTrace::input(const std::string& request, double* values, int count) {
    if (!recording()) {
        return;
    }
    BoundaryTrace& trace = *active_;
    if (trace.replaying_ && trace.error_.empty()) {
        if (trace.nextReplay_ >= trace.replay_.size()) {
            trace.fail("replay: the plug-in asked for '" + request +
                       "' after the last input of the replay trace");
        } else {
            const RecordedInput& recorded = trace.replay_[trace.nextReplay_++];
            if (recorded.request != request ||
                recorded.values.size() != static_cast<std::size_t>(count)) {
                trace.fail("replay: the plug-in asked for '" + request + "', line " +
                           std::to_string(recorded.line) + " of the replay trace has '" +
                           recorded.request + "'");
            } else {
                std::memcpy(values, recorded.values.data(), sizeof(double) * count);
            }
        }
    }
    trace.line_ = request + kInputMark;
    for (int i = 0; i < count; ++i) {
        trace.line_ += ' ' + hexFloat(values[i]);
    }
    end();
}

void BoundaryTrace::enterLibrary() {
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
    for (std::string w; in >> w;) {
        result.push_back(w);
    }
    return result;
}
