/*
 * Writes a recording with the host's camera to a .glb file and reports its size and notes.
 * writeGlbFile puts a counting buffer between the baking and the file, flushes and closes before
 * it tests for errors, and takes the size from the buffer. The path opened is file; messages show
 * name.
 */
#include "bake/glb_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bake/glb.h"

namespace fs = std::filesystem;

namespace {

// Passes everything on and counts it: a FIFO or a device has no size to ask.
class CountingBuffer : public std::streambuf {
  public:
    explicit CountingBuffer(std::streambuf* to) : to_(to) {}
    std::size_t count() const { return count_; }

  protected:
    // Without a put area, each single character comes here; end of file as the argument asks for
    // nothing to be written and must not report failure.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const int_type put = to_->sputc(traits_type::to_char_type(c));
        count_ += traits_type::eq_int_type(put, traits_type::eof()) ? 0 : 1;
        return put;
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        const std::streamsize put = to_->sputn(text, size);
        count_ += static_cast<std::size_t>(put);
        return put;
    }
    int sync() override { return to_->pubsync(); }

  private:
    std::streambuf* to_;
    std::size_t count_ = 0;
};

}  // namespace

void checkGlbName(const std::string& path, const std::string& what) {
    const fs::path file(path);
    std::error_code error;
    if (fs::is_directory(file, error) || file.extension() != ".glb") {
        throw std::runtime_error(what + ": '" + path + "' is not the name of a .glb file");
    }
}

WrittenGlbFile writeGlbFile(DrawRecording& recording, const Camera& camera, const std::string& file,
                            const std::string& name) {
    // width and height get no value, so they return to 0 x 0, the recording's mark for a picture
    // size that is not known.
    recording.camera = {camera.view, camera.yFovRadians, camera.aspectRatio, camera.zNear,
                        camera.zFar};
    std::ofstream out(file, std::ios::binary);
    if (!out) {
        throw std::runtime_error("cannot write '" + name + "': " + std::strerror(errno));
    }
    WrittenGlbFile written;
    CountingBuffer counted(out.rdbuf());
    std::ostream through(&counted);
    try {
        written.notes = writeGlb(recording, through);
        through.flush();
        out.close();
    } catch (const std::runtime_error& error) {
        // A failed stream can also make the baking throw; then this error is dropped for the one
        // below, which names the file.
        if (through.good() && out.good()) {
            throw;  // what glTF cannot hold
        }
    }
    if (!through.good() || !out.good()) {
        throw std::runtime_error("cannot write '" + name + "': " + std::strerror(errno));
    }
    written.bytes = counted.count();
    return written;
}
