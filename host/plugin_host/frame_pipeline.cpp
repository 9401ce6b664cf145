/*
 * Makes pictures, GIF frames and PNGs from read-back rows, on the calling thread or on a pool of
 * workers, and passes them on in frame order. With workers, the slots form a ring run by three
 * counters, taken_ <= started_ <= submitted_, which mutex_ guards along with the slot states. A
 * slot goes from Free through Queued, Working and Done back to Free. The caller repeats next, fill
 * and submit, then calls finish.
 */
#include "plugin_host/frame_pipeline.h"

#include <algorithm>

#include "images/png_writer.h"

// Nothing may escape a worker thread, as that would end the process; the exception is kept in the
// frame for see to rethrow on the calling thread.
void FramePipeline::work(GifFrameEncoder& encoder, Frame& frame) const {
    try {
        renderer_.resolve(frame.rows, frame.picture);
        encoder.encode(frame.picture, gifDelay_, frame.gifFrame);
        if (!frame.pngPath.empty()) {
            writePng(frame.pngPath, frame.picture);
        }
    } catch (...) {
        frame.failure = std::current_exception();
    }
}

void FramePipeline::see(const Frame& frame) const {
    if (frame.failure) {
        std::rethrow_exception(frame.failure);
    }
    inOrder_(frame);
}

#if !defined(ZORBEL_FRAME_WORKERS)

FramePipeline::FramePipeline(const FrameRenderer& renderer, int gifDelay, InOrder inOrder)
    : renderer_(renderer), gifDelay_(gifDelay), inOrder_(std::move(inOrder)), slots_(1) {}

FramePipeline::~FramePipeline() = default;

FramePipeline::Frame& FramePipeline::next() {
    return slots_[0].frame;
}

void FramePipeline::submit() {
    Frame& frame = slots_[0].frame;
    // The one slot is reused for every frame, so an earlier failure must not linger.
    frame.failure = nullptr;
    work(inlineEncoder_, frame);
    see(frame);
}

void FramePipeline::finish() {}

#else

namespace {

int workerCount() {
    // OpenGL's own rasteriser threads share the machine.
    const unsigned cores = std::thread::hardware_concurrency();
    // 16 cores give 6 workers and 8 give 4; an unknown count, reported as 0, gives 1.
    return static_cast<int>(std::clamp(cores / 2, 1u, 6u));
}

}  // namespace

FramePipeline::FramePipeline(const FrameRenderer& renderer, int gifDelay, InOrder inOrder)
    : renderer_(renderer), gifDelay_(gifDelay), inOrder_(std::move(inOrder)) {
    const int workers = workerCount();
    // Sized before any thread starts, because workers hold references into slots_.
    slots_.resize(static_cast<std::size_t>(workers) + 2);
    for (int i = 0; i < workers; ++i) {
        workers_.emplace_back([this] { workerLoop(); });
    }
}

FramePipeline::~FramePipeline() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so a worker about to wait cannot miss the wake-up. Queued frames not
        // yet started are dropped.
        stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

FramePipeline::Frame& FramePipeline::next() {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[submitted_ % static_cast<long long>(slots_.size())];
    // With 6 slots, frame 6 needs slot 0 and so waits until frame 0 has been seen.
    while (slot.state != State::Free) {
        takeOldest(lock, true);
    }
    // Frames that are done are seen as soon as they can be.
    while (takeOldest(lock, false)) {
    }
    return slot.frame;
}

void FramePipeline::submit() {
    {
        const std::lock_guard lock(mutex_);
        slots_[submitted_ % static_cast<long long>(slots_.size())].state = State::Queued;
        ++submitted_;
    }
    workReady_.notify_one();
}

void FramePipeline::finish() {
    std::unique_lock lock(mutex_);
    while (taken_ < submitted_) {
        takeOldest(lock, true);
    }
}

bool FramePipeline::takeOldest(std::unique_lock<std::mutex>& lock, bool wait) {
    if (taken_ == submitted_) {
        return false;
    }
    Slot& slot = slots_[taken_ % static_cast<long long>(slots_.size())];
    if (wait) {
        frameDone_.wait(lock, [&slot] { return slot.state == State::Done; });
    } else if (slot.state != State::Done) {
        return false;
    }
    ++taken_;
    // Unlocked so that workers can go on while inOrder_ runs.
    lock.unlock();
    // The slot stays Done, so nothing reuses it until it has been seen.
    const auto free = [&lock, &slot] {
        lock.lock();
        slot.state = State::Free;
        slot.frame.failure = nullptr;
    };
    try {
        see(slot.frame);
    } catch (...) {
        // Freed on failure too; the frame already counts as taken.
        free();
        throw;
    }
    free();
    return true;
}

void FramePipeline::workerLoop() {
    GifFrameEncoder encoder;
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [this] { return stopping_ || started_ < submitted_; });
        if (stopping_) {
            return;
        }
        Slot& slot = slots_[started_ % static_cast<long long>(slots_.size())];
        ++started_;
        slot.state = State::Working;
        lock.unlock();
        work(encoder, slot.frame);
        lock.lock();
        slot.state = State::Done;
        frameDone_.notify_all();
    }
}

#endif
