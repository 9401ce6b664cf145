#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

// The toolchain of the Windows builds (MinGW's win32 threads) has no
// std::thread or std::mutex: there the work is done on the calling thread.
#if !defined(_WIN32)
#define ZORBEL_FRAME_WORKERS 1
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "images/gif_frame.h"
#include "images/image.h"
#include "render/frame_renderer.h"

// The pictures of a run, made on other threads while the plug-in draws the
// next frames: a frame read back is handed to a worker, which makes its
// picture, encodes its GIF frame and writes its PNG (if it has one); the
// frames then come back to the calling thread in frame order, for what must
// go in order (the GIF file, the contact sheet). A few more frames than
// workers are in flight at most, so the memory stays the same for a run of
// any length. The plug-in and OpenGL stay on the calling thread.
class FramePipeline {
  public:
    struct Frame {
        int number = 0;
        std::vector<std::uint8_t> rows;  // read back by the caller
        std::string pngPath;             // empty: none
        std::string sheetLabel;          // empty: not on the contact sheet
        // Made by the worker.
        Image picture;
        std::vector<std::uint8_t> gifFrame;
        std::exception_ptr failure;
    };
    using InOrder = std::function<void(const Frame&)>;

    // inOrder sees every frame, in frame order, on the calling thread; a
    // worker's failure is thrown there instead, at its frame.
    FramePipeline(const FrameRenderer& renderer, int gifDelay, InOrder inOrder);
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // A frame to read the next one into; waits while all are in flight.
    Frame& next();
    // Hands the frame next() gave to the workers.
    void submit();
    // Waits for every frame handed on, each seen in order.
    void finish();

  private:
    enum class State { Free, Queued, Working, Done };
    struct Slot {
        Frame frame;
        State state = State::Free;
    };

    void work(GifFrameEncoder& encoder, Frame& frame) const;
    // Shows inOrder the frame, or throws its failure.
    void see(const Frame& frame) const;

    const FrameRenderer& renderer_;
    int gifDelay_;
    InOrder inOrder_;
    std::vector<Slot> slots_;

#if !defined(ZORBEL_FRAME_WORKERS)
    GifFrameEncoder inlineEncoder_;
#else
    void workerLoop();
    // Sees the oldest frame if it is done (or, with wait, once it is).
    bool takeOldest(std::unique_lock<std::mutex>& lock, bool wait);

    long long submitted_ = 0;  // frames handed on; slot of frame k is k % slots
    long long taken_ = 0;      // frames seen in order
    long long started_ = 0;    // frames a worker has picked up
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable frameDone_;
    std::vector<std::thread> workers_;
#endif
};
