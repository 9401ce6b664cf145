'use strict';
// The OpenGL stand-in of the export benchmark (bench/stub_gl.cpp) for a
// JavaScript host of zorbel.js: it answers the plug-in's calls and those of
// the drawing library as cheaply as it can, the model-view matrix that
// glGetFloatv gives composed as there (the translation and rotation since the
// last glPushMatrix, the rotation's sine and cosine in double rounded to
// float), so that the story plays as on a real context. Made with
// {record: true} it also counts the calls and folds every argument into the
// same FNV-1a digest, word for word, so the two digests compare directly.

const GL_MODELVIEW_MATRIX = 0x0ba6;

// The call numbers of bench/stub_gl.cpp: its own three, then the host's list
// of traced calls in order.
const CALL = {
  glMaterialfv: 1, glNormal3fv: 2, glFinish: 3, glBegin: 4, glDisable: 5, glEnable: 6,
  glEnd: 7, glGetFloatv: 8, glLightfv: 9, glLoadIdentity: 10, glMatrixMode: 11,
  glNormal3dv: 12, glPopMatrix: 13, glPushMatrix: 14, glRotatef: 15, glTranslatef: 16,
  glVertex3d: 17,
};

// FNV-1a over 64-bit words, byte by byte from the lowest, as tests/support/
// fnv1a.h; a word is two 32-bit halves. Multiplying by the prime 2^40 + 0x1b3
// is v * 0x1b3 + (v << 40), each part exact in a double.
class Fnv1a {
  constructor() {
    this.high = 0xcbf29ce4;
    this.low = 0x84222325;
  }
  addByte(byte) {
    const low = (this.low ^ byte) >>> 0;
    const product = low * 0x1b3;
    const carry = Math.floor(product / 0x100000000);
    this.high = (this.high * 0x1b3 + carry + ((low << 8) >>> 0)) >>> 0;
    this.low = product >>> 0;
  }
  add(high, low) {
    for (let i = 0; i < 4; ++i) this.addByte((low >>> (8 * i)) & 0xff);
    for (let i = 0; i < 4; ++i) this.addByte((high >>> (8 * i)) & 0xff);
  }
  hex() {
    return this.high.toString(16).padStart(8, '0') + this.low.toString(16).padStart(8, '0');
  }
}

const doubleBits = new Float64Array(1);
const doubleWords = new Uint32Array(doubleBits.buffer);  // little-endian: low, high

function makeStubGl({ record = false } = {}) {
  const digest = new Fnv1a();
  let calls = 0;
  const translation = [0, 0, 0];
  const rotation = [1, 0, 0, 0, 1, 0, 0, 0, 1];  // column-major 3 x 3
  let lastAngle = NaN;
  let s = 0;
  let c = 1;

  const call = record ? (id) => { ++calls; digest.add(0, id); } : () => {};
  const word = record ? (value) => digest.add(0, value >>> 0) : () => {};
  // Every NaN counts as one value, as in the C++ stand-in.
  const real = record
    ? (value) => {
        if (Number.isNaN(value)) {
          digest.add(0x7ff80000, 0);
        } else {
          doubleBits[0] = value;
          digest.add(doubleWords[1], doubleWords[0]);
        }
      }
    : () => {};

  function setRotation(angle, x, y, z) {
    rotation.splice(0, 9, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    if (angle === 0) return;
    if (!(angle === lastAngle)) {
      s = Math.fround(Math.sin((angle * Math.PI) / 180));
      c = Math.fround(Math.cos((angle * Math.PI) / 180));
      lastAngle = angle;
    }
    // Element (row, column) at 3 * column + row.
    if (x !== 0 && y === 0 && z === 0) {
      const sx = x < 0 ? -s : s;
      rotation[4] = c; rotation[8] = c; rotation[7] = -sx; rotation[5] = sx;
    } else if (x === 0 && y !== 0 && z === 0) {
      const sy = y < 0 ? -s : s;
      rotation[0] = c; rotation[8] = c; rotation[6] = sy; rotation[2] = -sy;
    } else if (x === 0 && y === 0 && z !== 0) {
      const sz = z < 0 ? -s : s;
      rotation[0] = c; rotation[4] = c; rotation[3] = -sz; rotation[1] = sz;
    }
  }

  const four = (values) => { for (let i = 0; i < 4; ++i) real(values[i]); };
  const three = (values) => { for (let i = 0; i < 3; ++i) real(values[i]); };

  return {
    calls: () => calls,
    digest: () => digest.hex(),

    glBegin(mode) { call(CALL.glBegin); word(mode); },
    glDisable(cap) { call(CALL.glDisable); word(cap); },
    glEnable(cap) { call(CALL.glEnable); word(cap); },
    glEnd() { call(CALL.glEnd); },
    glGetFloatv(name, out) {
      call(CALL.glGetFloatv);
      word(name);
      if (name !== GL_MODELVIEW_MATRIX) return;
      for (let column = 0; column < 3; ++column) {
        for (let row = 0; row < 3; ++row) out[4 * column + row] = rotation[3 * column + row];
        out[4 * column + 3] = 0;
      }
      out[12] = translation[0];
      out[13] = translation[1];
      out[14] = translation[2];
      out[15] = 1;
    },
    glLightfv(light, name, values) { call(CALL.glLightfv); word(light); word(name); four(values); },
    glLoadIdentity() { call(CALL.glLoadIdentity); },
    glMatrixMode(mode) { call(CALL.glMatrixMode); word(mode); },
    glNormal3dv(v) { call(CALL.glNormal3dv); three(v); },
    glPopMatrix() { call(CALL.glPopMatrix); },
    glPushMatrix() {
      call(CALL.glPushMatrix);
      translation[0] = translation[1] = translation[2] = 0;
      setRotation(0, 0, 0, 0);
    },
    glRotatef(angle, x, y, z) {
      call(CALL.glRotatef);
      real(angle); real(x); real(y); real(z);
      setRotation(angle, x, y, z);
    },
    glTranslatef(x, y, z) {
      call(CALL.glTranslatef);
      real(x); real(y); real(z);
      translation[0] = x; translation[1] = y; translation[2] = z;
    },
    glVertex3d(x, y, z) { call(CALL.glVertex3d); real(x); real(y); real(z); },
    // The drawing library's calls.
    glMaterialfv(face, name, values) { call(CALL.glMaterialfv); word(face); word(name); four(values); },
    glNormal3fv(v) { call(CALL.glNormal3fv); three(v); },
  };
}

module.exports = { makeStubGl };
