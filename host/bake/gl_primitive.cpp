/*
 * Lists, as indices into an OpenGL primitive's vertices, the order in which glTF should draw them.
 * Modes that glTF shares keep their order, cut to the vertices that complete a shape; the others
 * become triangles. An empty list counts as not drawn.
 */
#include "bake/gl_primitive.h"

#include <GL/gl.h>
#include <tiny_gltf.h>

bool gltfVertices(unsigned glMode, std::size_t n, int& mode, std::vector<std::size_t>& order) {
    order.clear();
    auto all = [&](std::size_t usable) {
        for (std::size_t i = 0; i < usable; ++i) {
            order.push_back(i);
        }
    };
    switch (glMode) {
        case GL_POINTS:
            mode = TINYGLTF_MODE_POINTS;
            all(n);
            break;
        case GL_LINES:
            mode = TINYGLTF_MODE_LINE;
            all(n - n % 2);
            break;
        case GL_LINE_LOOP:
        case GL_LINE_STRIP:
            mode = glMode == GL_LINE_LOOP ? TINYGLTF_MODE_LINE_LOOP : TINYGLTF_MODE_LINE_STRIP;
            all(n >= 2 ? n : 0);
            break;
        case GL_TRIANGLES:
            mode = TINYGLTF_MODE_TRIANGLES;
            all(n - n % 3);
            break;
        case GL_TRIANGLE_STRIP:
        case GL_TRIANGLE_FAN:
            mode = glMode == GL_TRIANGLE_STRIP ? TINYGLTF_MODE_TRIANGLE_STRIP
                                               : TINYGLTF_MODE_TRIANGLE_FAN;
            all(n >= 3 ? n : 0);
            break;
        case GL_QUADS:
            mode = TINYGLTF_MODE_TRIANGLES;
            // Six indices per whole quad: 7 vertices give one quad, 0 1 2 and 0 2 3, and the last
            // three are left out.
            for (std::size_t q = 0; q + 4 <= n; q += 4) {
                order.insert(order.end(), {q, q + 1, q + 2, q, q + 2, q + 3});
            }
            break;
        case GL_QUAD_STRIP:
            mode = TINYGLTF_MODE_TRIANGLES;
            // A strip's quad runs 0, 1, 3, 2 round its edge; each further pair of vertices adds a
            // quad, so 6 give two.
            for (std::size_t q = 0; q + 4 <= n; q += 2) {
                order.insert(order.end(), {q, q + 1, q + 3, q, q + 3, q + 2});
            }
            break;
        case GL_POLYGON:
            mode = TINYGLTF_MODE_TRIANGLES;
            // A fan from vertex 0: 5 vertices give 0 1 2, 0 2 3 and 0 3 4.
            for (std::size_t i = 1; n >= 3 && i + 1 < n; ++i) {
                order.insert(order.end(), {0, i, i + 1});
            }
            break;
        default:
            return false;
    }
    return !order.empty();
}
