#pragma once

#include <string>
#include <vector>

#include "camera.h"
#include "draw_recorder.h"
#include "output_files.h"

// A host program's .glb of the frames it plays: the recorder that follows
// them, and the file, written the way the host writes every output: under
// a temporary name in its folder, renamed once the run has gone well, and
// removed if it has not.
class GltfOutput {
  public:
    // Checks that path names a .glb file in a folder that exists and can be
    // written; throws std::runtime_error with a one-line message if not.
    explicit GltfOutput(const std::string& path);

    const std::string& path() const { return path_; }
    DrawRecorder& recorder() { return recorder_; }

    // Bakes what the recorder holds, seen from camera, into the temporary
    // file; throws std::runtime_error (one line) for what glTF cannot hold
    // or a file that cannot be written. Gives what the user should know.
    std::vector<std::string> bake(const Camera& camera);

    // Gives the baked file its name; its size in bytes.
    std::size_t commit();

  private:
    std::string path_;
    OutputFiles files_;
    std::string staged_;
    std::size_t size_ = 0;
    DrawRecorder recorder_;
};
