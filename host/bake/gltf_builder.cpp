/*
 * Packs vertex, index and animation arrays into one growing byte store and records in the model
 * where each array lies. The accessor methods append their bytes through view(), then push an
 * accessor that refers to the new view, and hand back its index for use in meshes or animations.
 * The bytes stay in data_ until write() moves them into the model's buffer and serialises
 * everything, so arrays have to be added before that call.
 */
#include "bake/gltf_builder.h"

#include <algorithm>

namespace {

constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

}  // namespace

GltfBuilder::GltfBuilder() {
    model.asset.version = "2.0";
    model.asset.generator = "zorbel plugin-host bake";
    model.scenes.resize(1);
    model.defaultScene = 0;
}

// The length of values should be a multiple of the component count, since count comes from an
// integer division: 12 floats as VEC3 give 4 elements.
int GltfBuilder::floats(const std::vector<float>& values, int type, bool withBounds, int target) {
    const int components = tinygltf::GetNumComponentsInType(type);
    tinygltf::Accessor accessor;
    accessor.bufferView = view(values.data(), values.size() * sizeof(float), target);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.type = type;
    accessor.count = values.size() / components;
    if (withBounds) {
        accessor.minValues.assign(components, 0);
        accessor.maxValues.assign(components, 0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int c = static_cast<int>(i % components);
            // The first element seeds both bounds, so the zeros from assign() never compete with
            // real data; they remain only when values is empty. For VEC3, i = 4 is the second
            // element's y and is compared with slot 1.
            if (i < static_cast<std::size_t>(components) || values[i] < accessor.minValues[c]) {
                accessor.minValues[c] = values[i];
            }
            if (i < static_cast<std::size_t>(components) || values[i] > accessor.maxValues[c]) {
                accessor.maxValues[c] = values[i];
            }
        }
    }
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

int GltfBuilder::vectors(const std::vector<Vec3f>& values, bool withBounds) {
    std::vector<float> flat;
    flat.reserve(values.size() * 3);
    for (const Vec3f& v : values) {
        flat.insert(flat.end(), v.begin(), v.end());
    }
    return floats(flat, TINYGLTF_TYPE_VEC3, withBounds, kArrayBuffer);
}

int GltfBuilder::indices(const std::vector<std::uint16_t>& values) {
    tinygltf::Accessor accessor;
    accessor.bufferView =
        view(values.data(), values.size() * sizeof(std::uint16_t), kElementArrayBuffer);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    accessor.type = TINYGLTF_TYPE_SCALAR;
    accessor.count = values.size();
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

int GltfBuilder::node(const std::string& name) {
    tinygltf::Node node;
    node.name = name;
    model.nodes.push_back(node);
    // Each node is listed as a root of scene 0, which the constructor has created.
    model.scenes[0].nodes.push_back(static_cast<int>(model.nodes.size() - 1));
    return static_cast<int>(model.nodes.size() - 1);
}

void GltfBuilder::use(const std::string& extension) {
    // The list keeps one entry per name, so callers may ask for the same extension repeatedly.
    if (std::find(model.extensionsUsed.begin(), model.extensionsUsed.end(), extension) ==
        model.extensionsUsed.end()) {
        model.extensionsUsed.push_back(extension);
    }
}

bool GltfBuilder::write(std::ostream& out) {
    if (!data_.empty()) {
        tinygltf::Buffer buffer;
        // Moving avoids a second copy of the bytes, but it gives up data_. With no bytes, no
        // buffer is added at all.
        buffer.data = std::move(data_);
        model.buffers.push_back(std::move(buffer));
    }
    tinygltf::TinyGLTF gltf;
    return gltf.WriteGltfSceneToStream(&model, out, false, true) && out.good();
}

int GltfBuilder::view(const void* bytes, std::size_t size, int target) {
    tinygltf::BufferView view;
    // Buffer 0 does not exist yet; write() adds it, so the index holds as long as nothing else
    // puts a buffer in the model first.
    view.buffer = 0;
    view.byteOffset = data_.size();
    view.byteLength = size;
    view.target = target;
    const auto* begin = static_cast<const unsigned char*>(bytes);
    data_.insert(data_.end(), begin, begin + size);
    // The padding comes after byteLength is set and is not part of the view: 6 bytes of indices
    // give a length of 6, and the next view starts at 8.
    data_.resize((data_.size() + 3) / 4 * 4, 0);  // every view starts 4-aligned
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
}
