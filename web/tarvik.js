'use strict';
// The drawing library for a JavaScript host of zorbel.js: the two functions
// of tarvik/tarvik.cpp, making the same OpenGL calls on the host's `gl`
// (an object with the OpenGL functions by name), with the same values. A
// node module, or in a page a global.

(function (root) {
  const GL_QUADS = 0x0007;
  const GL_FRONT_AND_BACK = 0x0408;
  const GL_DIFFUSE = 0x1201;

  // Corner c of the unit cube is (c & 1, (c >> 1) & 1, (c >> 2) & 1); each
  // face's corners counter-clockwise from outside.
  const FACES = [
    { normal: [-1, 0, 0], corners: [0, 4, 6, 2] },
    { normal: [1, 0, 0], corners: [1, 3, 7, 5] },
    { normal: [0, -1, 0], corners: [0, 1, 5, 4] },
    { normal: [0, 1, 0], corners: [2, 6, 7, 3] },
    { normal: [0, 0, -1], corners: [0, 2, 3, 1] },
    { normal: [0, 0, 1], corners: [4, 5, 7, 6] },
  ].map((face) => ({ normal: new Float32Array(face.normal), corners: face.corners }));

  function makeDrawingLibrary(gl) {
    const colour = new Float32Array(4);
    return {
      // The diffuse material colour, front and back, alpha 1, as floats.
      diffuse_color(r, g, b) {
        colour[0] = r;
        colour[1] = g;
        colour[2] = b;
        colour[3] = 1;
        gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
      },
      // A solid box spanning 0..x, 0..y, 0..z of the current frame.
      box(x, y, z) {
        gl.glBegin(GL_QUADS);
        for (const face of FACES) {
          gl.glNormal3fv(face.normal);
          for (const c of face.corners) {
            gl.glVertex3d(c & 1 ? x : 0, (c >> 1) & 1 ? y : 0, (c >> 2) & 1 ? z : 0);
          }
        }
        gl.glEnd();
      },
    };
  }

  if (typeof module === 'object' && module.exports) {
    module.exports = { makeDrawingLibrary };
  } else {
    root.makeDrawingLibrary = makeDrawingLibrary;
  }
})(this);
