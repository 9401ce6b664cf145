/*
 * Writes a recorded drawing to disk as a .glb file, a web page or both, and throws a one-line
 * error when a name or a write fails. writeBakedFiles has two paths: with no page wanted, it
 * streams the file through CountingBuffer, which measures it on the way; with a page, it bakes
 * once in memory and puts the same result in both. The name check and the camera setup stand apart
 * and share no state with it.
 */
#include "bake/baked_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bake/glb.h"
#include "bake/html_page.h"
#include "bake/page_assets.h"

namespace fs = std::filesystem;

namespace {

// Passes everything on and counts it: a FIFO or a device has no size to ask.
class CountingBuffer : public std::streambuf {
  public:
    explicit CountingBuffer(std::streambuf* to) : to_(to) {}
    std::size_t count() const { return count_; }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const int_type put = to_->sputc(traits_type::to_char_type(c));
        count_ += traits_type::eq_int_type(put, traits_type::eof()) ? 0 : 1;
        return put;
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        // A short write adds just the part that went through; the stream above sees the short
        // count and goes bad.
        const std::streamsize put = to_->sputn(text, size);
        count_ += static_cast<std::size_t>(put);
        return put;
    }
    int sync() override { return to_->pubsync(); }

  private:
    std::streambuf* to_;
    std::size_t count_ = 0;
};

std::runtime_error cannotWrite(const BakedFile& file) {
    // Reads errno, so it belongs straight after the failed operation, before another call can
    // change it.
    return std::runtime_error("cannot write '" + file.name + "': " + std::strerror(errno));
}

std::size_t writeFile(const BakedFile& file, const std::string& bytes) {
    std::ofstream out(file.where, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only here; the test has to
    // follow it.
    out.close();
    if (!out.good()) {
        throw cannotWrite(file);
    }
    return bytes.size();
}

}  // namespace

bool webPageBuilt() {
    return !page_assets::kTemplate.empty();
}

void checkBakedFileName(const std::string& path, const std::string& extension,
                        const std::string& what) {
    const fs::path file(path);
    std::error_code error;
    // With an error code, a path that does not exist yet counts as no directory instead of
    // throwing. The extension must match exactly: 'a.GLB' fails, and so does '.glb', which has a
    // stem but no extension.
    if (fs::is_directory(file, error) || file.extension() != extension) {
        throw std::runtime_error(what + ": '" + path + "' is not the name of a " + extension +
                                 " file");
    }
    if (extension == ".html" && !webPageBuilt()) {
        throw std::runtime_error(what +
                                 ": this build has no web page (its build needs node and "
                                 "tools/web's packages: scripts/setup test brings them)");
    }
}

void setHostView(DrawRecording& recording, const Camera& camera, int width, int height,
                 const std::string& modelName) {
    // Filled by position: the order must stay that of DrawRecording::Camera's fields.
    recording.camera = {camera.view,  camera.yFovRadians, camera.aspectRatio,
                        camera.zNear, camera.zFar,        width,
                        height};
    recording.modelName = modelName;
}

WrittenBake writeBakedFiles(const DrawRecording& recording, const BakedFile& glb,
                            const BakedFile& html) {
    WrittenBake written;
    if (html.where.empty()) {
        // The file alone goes straight to the disk.
        if (glb.where.empty()) {
            return written;
        }
        std::ofstream out(glb.where, std::ios::binary);
        if (!out) {
            throw cannotWrite(glb);
        }
        CountingBuffer counted(out.rdbuf());
        std::ostream through(&counted);
        try {
            written.notes = writeGlb(recording, through).notes;
            through.flush();
            out.close();
        } catch (const std::runtime_error&) {
            // With both streams still good, the error came from the recording and goes on as it
            // is; otherwise it is dropped and the write error below replaces it.
            if (through.good() && out.good()) {
                throw;  // what glTF cannot hold
            }
        }
        if (!through.good() || !out.good()) {
            throw cannotWrite(glb);
        }
        written.glbBytes = counted.count();
        return written;
    }
    const Glb baked = glbOf(recording);
    written.notes = baked.notes;
    if (!glb.where.empty()) {
        written.glbBytes = writeFile(glb, baked.bytes);
    }
    written.htmlBytes = writeFile(html, htmlPage(recording, baked));
    return written;
}
