#pragma once

#include <tiny_gltf.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A glTF model being built, with its one binary buffer: each call adds an
// accessor (with a buffer view of its own, 4-aligned) or a node of the one
// scene and gives its index.
class GltfBuilder {
  public:
    using Vec3f = std::array<float, 3>;

    tinygltf::Model model;

    GltfBuilder();

    // values as accessors of type (TINYGLTF_TYPE_...), with their bounds if
    // asked (glTF wants them on positions and animation times); target is
    // the buffer view's (0 for none).
    int floats(const std::vector<float>& values, int type, bool withBounds, int target = 0);
    // A vertex attribute.
    int vectors(const std::vector<Vec3f>& values, bool withBounds);
    int indices(const std::vector<std::uint16_t>& values);

    int node(const std::string& name);
    // Names the extension among those the file uses.
    void use(const std::string& extension);

    // Writes the file to out, as binary glTF; false if the stream failed.
    bool write(std::ostream& out);

  private:
    int view(const void* bytes, std::size_t size, int target);

    std::vector<unsigned char> data_;
};
