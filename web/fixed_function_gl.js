'use strict';
// The live page's OpenGL: the part of fixed-function OpenGL 1.1 that the
// host's frame set-up (render/gl_frame.cpp), the plug-in and the drawing
// library call, as the functions of those names, drawn with WebGL.
//
// What the plug-in reads back must be what Mesa gives plugin-host: the
// matrices are kept in float and moved as Mesa moves them (glTranslatef on
// the fourth column, glRotatef's sine and cosine of the angle in float
// radians, its axis-aligned forms, the 3-D product), every step rounded to
// float.
// What is drawn is lit as OpenGL lights it: per vertex, in eye space, the
// scene's ambient light and each enabled light's ambient, diffuse and
// specular terms, front and back colours with two-sided lighting, Gouraud
// shading. Each vertex is kept in eye space with its two colours, so the
// same frame can be drawn again through another camera (the projection).
//
//   const gl = makeFixedFunctionGl(canvas.getContext('webgl', ...));
//   gl.startScene();   // before the frame: what was drawn is dropped
//   ...the host's and the plug-in's calls...
//   gl.present();      // draws the scene with the last viewport, clear and projection
//
// Without a WebGL context it keeps the state and the scene only (node).

(function (root) {
  const f = Math.fround;

  const GL_TRIANGLES = 0x0004;
  const GL_TRIANGLE_STRIP = 0x0005;
  const GL_TRIANGLE_FAN = 0x0006;
  const GL_QUADS = 0x0007;
  const GL_QUAD_STRIP = 0x0008;
  const GL_POLYGON = 0x0009;
  const GL_FRONT = 0x0404;
  const GL_BACK = 0x0405;
  const GL_FRONT_AND_BACK = 0x0408;
  const GL_CULL_FACE = 0x0b44;
  const GL_LIGHTING = 0x0b50;
  const GL_LIGHT_MODEL_LOCAL_VIEWER = 0x0b51;
  const GL_LIGHT_MODEL_TWO_SIDE = 0x0b52;
  const GL_LIGHT_MODEL_AMBIENT = 0x0b53;
  const GL_DEPTH_TEST = 0x0b71;
  const GL_MODELVIEW_MATRIX = 0x0ba6;
  const GL_PROJECTION_MATRIX = 0x0ba7;
  const GL_AMBIENT = 0x1200;
  const GL_DIFFUSE = 0x1201;
  const GL_SPECULAR = 0x1202;
  const GL_POSITION = 0x1203;
  const GL_SPOT_DIRECTION = 0x1204;
  const GL_SPOT_EXPONENT = 0x1205;
  const GL_SPOT_CUTOFF = 0x1206;
  const GL_CONSTANT_ATTENUATION = 0x1207;
  const GL_LINEAR_ATTENUATION = 0x1208;
  const GL_QUADRATIC_ATTENUATION = 0x1209;
  const GL_EMISSION = 0x1600;
  const GL_SHININESS = 0x1601;
  const GL_AMBIENT_AND_DIFFUSE = 0x1602;
  const GL_MODELVIEW = 0x1700;
  const GL_PROJECTION = 0x1701;
  const GL_LIGHT0 = 0x4000;
  const kLights = 8;
  const GL_DEPTH_BUFFER_BIT = 0x0100;
  const GL_COLOR_BUFFER_BIT = 0x4000;

  // Column-major 4 x 4 floats: row r, column c at 4c + r.
  function identity() {
    return new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
  }

  // A matrix and whether it is known to be a 3-D transform (last row 0 0 0 1),
  // which decides how Mesa multiplies onto it.
  function matrixEntry(values = identity(), affine = true) {
    return { m: values, affine };
  }

  // Mesa's glTranslatef: the fourth column moved, in float. (The product of
  // two floats is exact in a double, and a double sum of two floats rounded
  // to float is the float sum.)
  function translate(entry, x, y, z) {
    const m = entry.m;
    for (let i = 0; i < 4; ++i) {
      m[12 + i] = f(f(f(f(m[i] * x) + f(m[4 + i] * y)) + f(m[8 + i] * z)) + m[12 + i]);
    }
  }

  // Mesa's rotation matrix for glRotatef, or null where it leaves the matrix.
  // Its sine and cosine are the C library's sinf and cosf of the angle in
  // radians rounded to float; these are the correctly rounded ones (a double
  // sine rounded to float is). The C library's may differ in the last bit:
  // glibc's here does for about 1 angle in 40.
  function rotation(angle, x, y, z) {
    const radians = f((angle * Math.PI) / 180);
    const s = f(Math.sin(radians));
    const c = f(Math.cos(radians));
    const r = identity();
    const set = (row, column, value) => {
      r[4 * column + row] = value;
    };
    if (x === 0 && y === 0 && z !== 0) {
      set(0, 0, c);
      set(1, 1, c);
      set(0, 1, z < 0 ? s : -s);
      set(1, 0, z < 0 ? -s : s);
    } else if (x === 0 && y !== 0 && z === 0) {
      set(0, 0, c);
      set(2, 2, c);
      set(0, 2, y < 0 ? -s : s);
      set(2, 0, y < 0 ? s : -s);
    } else if (x !== 0 && y === 0 && z === 0) {
      set(1, 1, c);
      set(2, 2, c);
      set(1, 2, x < 0 ? s : -s);
      set(2, 1, x < 0 ? -s : s);
    } else {
      const magnitude = f(Math.sqrt(f(f(f(x * x) + f(y * y)) + f(z * z))));
      if (magnitude <= f(1.0e-4)) {
        return null;
      }
      x = f(x / magnitude);
      y = f(y / magnitude);
      z = f(z / magnitude);
      const xx = f(x * x), yy = f(y * y), zz = f(z * z);
      const xy = f(x * y), yz = f(y * z), zx = f(z * x);
      const xs = f(x * s), ys = f(y * s), zs = f(z * s);
      const oneC = f(1 - c);
      set(0, 0, f(f(oneC * xx) + c));
      set(0, 1, f(f(oneC * xy) - zs));
      set(0, 2, f(f(oneC * zx) + ys));
      set(1, 0, f(f(oneC * xy) + zs));
      set(1, 1, f(f(oneC * yy) + c));
      set(1, 2, f(f(oneC * yz) - xs));
      set(2, 0, f(f(oneC * zx) - ys));
      set(2, 1, f(f(oneC * yz) + xs));
      set(2, 2, f(f(oneC * zz) + c));
    }
    return r;
  }

  // Mesa's product onto the current matrix, a times b in float, summed from
  // the left; for two 3-D transforms without the last row's terms.
  function multiply(entry, b, bAffine) {
    const a = entry.m;
    const both = entry.affine && bAffine;
    const rows = both ? 3 : 4;
    for (let i = 0; i < rows; ++i) {
      const a0 = a[i], a1 = a[4 + i], a2 = a[8 + i], a3 = a[12 + i];
      for (let j = 0; j < 4; ++j) {
        let sum = f(f(f(a0 * b[4 * j]) + f(a1 * b[4 * j + 1])) + f(a2 * b[4 * j + 2]));
        if (!both) {
          sum = f(sum + f(a3 * b[4 * j + 3]));
        } else if (j === 3) {
          sum = f(sum + a3);
        }
        a[4 * j + i] = sum;
      }
    }
    if (both) {
      a[3] = 0;
      a[7] = 0;
      a[11] = 0;
      a[15] = 1;
    }
    entry.affine = both;
  }

  // A point through a column-major matrix, in double (for drawing only).
  function transformPoint(m, x, y, z, w = 1) {
    return [
      m[0] * x + m[4] * y + m[8] * z + m[12] * w,
      m[1] * x + m[5] * y + m[9] * z + m[13] * w,
      m[2] * x + m[6] * y + m[10] * z + m[14] * w,
      m[3] * x + m[7] * y + m[11] * z + m[15] * w,
    ];
  }

  // The inverse transpose of the upper 3 x 3, which carries normals to eye
  // space; row-major 3 x 3.
  function normalMatrix(m) {
    const a = m[0], b = m[4], c = m[8];
    const d = m[1], e = m[5], g = m[9];
    const h = m[2], i = m[6], k = m[10];
    const co = [e * k - g * i, g * h - d * k, d * i - e * h,
                c * i - b * k, a * k - c * h, b * h - a * i,
                b * g - c * e, c * d - a * g, a * e - b * d];
    const det = a * co[0] + b * co[1] + c * co[2];
    return co.map((v) => v / det);
  }

  const clamp = (v) => Math.min(1, Math.max(0, v));
  const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const normalise = (v) => {
    const length = Math.sqrt(dot(v, v));
    return length > 0 ? [v[0] / length, v[1] / length, v[2] / length] : [0, 0, 0];
  };

  function defaultLight(index) {
    const first = index === 0;
    return {
      enabled: false,
      ambient: [0, 0, 0, 1],
      diffuse: first ? [1, 1, 1, 1] : [0, 0, 0, 1],
      specular: first ? [1, 1, 1, 1] : [0, 0, 0, 1],
      position: [0, 0, 1, 0],  // in eye space
      spotDirection: [0, 0, -1],
      spotExponent: 0,
      spotCutoff: 180,
      attenuation: [1, 0, 0],
    };
  }

  function defaultMaterial() {
    return {
      ambient: [0.2, 0.2, 0.2, 1],
      diffuse: [0.8, 0.8, 0.8, 1],
      specular: [0, 0, 0, 1],
      emission: [0, 0, 0, 1],
      shininess: 0,
    };
  }

  const kVertexShader = `
    attribute vec4 position;
    attribute vec4 frontColour;
    attribute vec4 backColour;
    uniform mat4 projection;
    varying vec4 front;
    varying vec4 back;
    void main() {
      gl_Position = projection * position;
      front = frontColour;
      back = backColour;
    }`;
  const kFragmentShader = `
    precision mediump float;
    varying vec4 front;
    varying vec4 back;
    void main() {
      gl_FragColor = gl_FrontFacing ? front : back;
    }`;

  function makeProgram(webgl) {
    const compile = (type, source) => {
      const shader = webgl.createShader(type);
      webgl.shaderSource(shader, source);
      webgl.compileShader(shader);
      if (!webgl.getShaderParameter(shader, webgl.COMPILE_STATUS)) {
        throw new Error(`a shader does not compile: ${webgl.getShaderInfoLog(shader)}`);
      }
      return shader;
    };
    const program = webgl.createProgram();
    webgl.attachShader(program, compile(webgl.VERTEX_SHADER, kVertexShader));
    webgl.attachShader(program, compile(webgl.FRAGMENT_SHADER, kFragmentShader));
    webgl.linkProgram(program);
    if (!webgl.getProgramParameter(program, webgl.LINK_STATUS)) {
      throw new Error(`the shaders do not link: ${webgl.getProgramInfoLog(program)}`);
    }
    return {
      program,
      position: webgl.getAttribLocation(program, 'position'),
      frontColour: webgl.getAttribLocation(program, 'frontColour'),
      backColour: webgl.getAttribLocation(program, 'backColour'),
      projection: webgl.getUniformLocation(program, 'projection'),
      buffer: webgl.createBuffer(),
    };
  }

  function makeFixedFunctionGl(webgl = null) {
    const stacks = { [GL_MODELVIEW]: [matrixEntry()], [GL_PROJECTION]: [matrixEntry()] };
    let mode = GL_MODELVIEW;
    const top = (which = mode) => stacks[which][stacks[which].length - 1];
    const enabled = new Set();
    const lights = Array.from({ length: kLights }, (_, i) => defaultLight(i));
    const model = { ambient: [0.2, 0.2, 0.2, 1], twoSide: false, localViewer: false };
    const materials = { front: defaultMaterial(), back: defaultMaterial() };
    let normal = [0, 0, 1];
    let primitive = null;  // the vertices since glBegin, and its mode
    let viewport = [0, 0, 0, 0];
    let clearColour = [0, 0, 0, 0];
    let clearMask = 0;
    // The scene: per vertex eye-space x y z w, then front and back r g b a.
    let scene = [];
    let triangles = 0;
    const program = webgl ? makeProgram(webgl) : null;

    // OpenGL's lighting of one vertex at eye-space point p with normal n.
    function lit(p, n, material) {
      const colour = [0, 1, 2].map(
        (i) => material.emission[i] + material.ambient[i] * model.ambient[i]);
      for (let l = 0; l < kLights; ++l) {
        const light = lights[l];
        if (!enabled.has(GL_LIGHT0 + l)) {
          continue;
        }
        const q = light.position;
        let toLight;
        let attenuation = 1;
        let spot = 1;
        if (q[3] === 0) {
          toLight = normalise(q);
        } else {
          const v = [q[0] / q[3] - p[0], q[1] / q[3] - p[1], q[2] / q[3] - p[2]];
          const distance = Math.sqrt(dot(v, v));
          toLight = normalise(v);
          const [k0, k1, k2] = light.attenuation;
          attenuation = 1 / (k0 + k1 * distance + k2 * distance * distance);
          if (light.spotCutoff !== 180) {
            const cosine = -dot(toLight, normalise(light.spotDirection));
            spot = cosine < Math.cos((light.spotCutoff * Math.PI) / 180)
                       ? 0 : Math.pow(Math.max(cosine, 0), light.spotExponent);
          }
        }
        const diffuse = dot(n, toLight);
        let specular = 0;
        if (diffuse > 0) {
          const eye = model.localViewer ? normalise([-p[0], -p[1], -p[2]]) : [0, 0, 1];
          const half = normalise([toLight[0] + eye[0], toLight[1] + eye[1], toLight[2] + eye[2]]);
          const nh = Math.max(dot(n, half), 0);
          specular = material.shininess === 0 ? 1 : Math.pow(nh, material.shininess);
        }
        for (let i = 0; i < 3; ++i) {
          colour[i] += attenuation * spot *
              (light.ambient[i] * material.ambient[i] +
               Math.max(diffuse, 0) * light.diffuse[i] * material.diffuse[i] +
               specular * light.specular[i] * material.specular[i]);
        }
      }
      return [clamp(colour[0]), clamp(colour[1]), clamp(colour[2]), clamp(material.diffuse[3])];
    }

    function vertex(x, y, z) {
      if (primitive === null) {
        return;
      }
      const mv = top(GL_MODELVIEW).m;
      const p = transformPoint(mv, x, y, z);
      let front = [1, 1, 1, 1];
      let back = front;
      if (enabled.has(GL_LIGHTING)) {
        const nm = normalMatrix(mv);
        const n = [
          nm[0] * normal[0] + nm[1] * normal[1] + nm[2] * normal[2],
          nm[3] * normal[0] + nm[4] * normal[1] + nm[5] * normal[2],
          nm[6] * normal[0] + nm[7] * normal[1] + nm[8] * normal[2],
        ];
        const point = [p[0] / p[3], p[1] / p[3], p[2] / p[3]];
        front = lit(point, n, materials.front);
        back = model.twoSide ? lit(point, [-n[0], -n[1], -n[2]], materials.back) : front;
      }
      primitive.vertices.push([...p, ...front, ...back]);
    }

    // A triangle joins the scene only if all its numbers are finite: a
    // diverged plug-in draws nothing rather than garbage.
    function addTriangle(a, b, c) {
      const corners = [a, b, c];
      if (!corners.every((v) => v.every(Number.isFinite))) {
        return;
      }
      for (const v of corners) {
        for (const value of v) {
          scene.push(value);
        }
      }
      ++triangles;
    }

    function endPrimitive() {
      const v = primitive.vertices;
      switch (primitive.mode) {
        case GL_TRIANGLES:
          for (let i = 0; i + 2 < v.length; i += 3) addTriangle(v[i], v[i + 1], v[i + 2]);
          break;
        case GL_QUADS:
          for (let i = 0; i + 3 < v.length; i += 4) {
            addTriangle(v[i], v[i + 1], v[i + 2]);
            addTriangle(v[i], v[i + 2], v[i + 3]);
          }
          break;
        case GL_TRIANGLE_STRIP:
        case GL_QUAD_STRIP:
          for (let i = 0; i + 2 < v.length; ++i) {
            if (i % 2 === 0) addTriangle(v[i], v[i + 1], v[i + 2]);
            else addTriangle(v[i + 1], v[i], v[i + 2]);
          }
          break;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
          for (let i = 1; i + 1 < v.length; ++i) addTriangle(v[0], v[i], v[i + 1]);
          break;
        default:
          break;  // points and lines: none of ours draws them
      }
    }

    function setMaterial(face, name, values) {
      const faces = face === GL_FRONT ? [materials.front]
                  : face === GL_BACK  ? [materials.back]
                  : face === GL_FRONT_AND_BACK ? [materials.front, materials.back] : [];
      for (const material of faces) {
        const four = [values[0], values[1], values[2], values[3]];
        if (name === GL_AMBIENT) material.ambient = four;
        else if (name === GL_DIFFUSE) material.diffuse = four;
        else if (name === GL_AMBIENT_AND_DIFFUSE) material.ambient = material.diffuse = four;
        else if (name === GL_SPECULAR) material.specular = four;
        else if (name === GL_EMISSION) material.emission = four;
        else if (name === GL_SHININESS) material.shininess = values[0];
      }
    }

    return {
      // The frame's geometry: vertices of triangles, 12 numbers each.
      scene: () => scene,
      triangles: () => triangles,
      startScene() {
        scene = [];
        triangles = 0;
      },

      glViewport(x, y, width, height) {
        viewport = [x, y, width, height];
      },
      glClearColor(r, g, b, a) {
        clearColour = [clamp(r), clamp(g), clamp(b), clamp(a)];
      },
      glClear(mask) {
        clearMask |= mask;
      },
      glEnable(cap) {
        enabled.add(cap);
      },
      glDisable(cap) {
        enabled.delete(cap);
      },
      glDepthFunc() {},  // only GL_LESS is asked for, WebGL's default
      glLightModeli(name, value) {
        if (name === GL_LIGHT_MODEL_TWO_SIDE) model.twoSide = value !== 0;
        if (name === GL_LIGHT_MODEL_LOCAL_VIEWER) model.localViewer = value !== 0;
      },
      glLightModelfv(name, values) {
        if (name === GL_LIGHT_MODEL_AMBIENT) model.ambient = [values[0], values[1], values[2], values[3]];
        if (name === GL_LIGHT_MODEL_TWO_SIDE) model.twoSide = values[0] !== 0;
      },
      glLightfv(which, name, values) {
        const light = lights[which - GL_LIGHT0];
        if (!light) return;
        const four = [values[0], values[1], values[2], values[3]];
        if (name === GL_AMBIENT) light.ambient = four;
        else if (name === GL_DIFFUSE) light.diffuse = four;
        else if (name === GL_SPECULAR) light.specular = four;
        else if (name === GL_POSITION) light.position = transformPoint(top(GL_MODELVIEW).m, ...four);
        else if (name === GL_SPOT_DIRECTION) {
          const d = transformPoint(top(GL_MODELVIEW).m, values[0], values[1], values[2], 0);
          light.spotDirection = d.slice(0, 3);
        } else if (name === GL_SPOT_EXPONENT) light.spotExponent = values[0];
        else if (name === GL_SPOT_CUTOFF) light.spotCutoff = values[0];
        else if (name === GL_CONSTANT_ATTENUATION) light.attenuation[0] = values[0];
        else if (name === GL_LINEAR_ATTENUATION) light.attenuation[1] = values[0];
        else if (name === GL_QUADRATIC_ATTENUATION) light.attenuation[2] = values[0];
      },
      glMaterialfv: setMaterial,
      glMatrixMode(which) {
        if (stacks[which]) mode = which;
      },
      glLoadIdentity() {
        const entry = top();
        entry.m.set(identity());
        entry.affine = true;
      },
      glLoadMatrixd(values) {
        const entry = top();
        entry.m.set(values);  // each double rounded to float
        entry.affine = false;
      },
      glPushMatrix() {
        const entry = top();
        stacks[mode].push(matrixEntry(new Float32Array(entry.m), entry.affine));
      },
      glPopMatrix() {
        if (stacks[mode].length > 1) stacks[mode].pop();
      },
      glTranslatef(x, y, z) {
        translate(top(), x, y, z);
      },
      glRotatef(angle, x, y, z) {
        if (angle === 0) return;  // Mesa leaves the matrix
        const r = rotation(angle, x, y, z);
        if (r !== null) multiply(top(), r, true);
      },
      glGetFloatv(name, out) {
        if (name === GL_MODELVIEW_MATRIX) out.set(top(GL_MODELVIEW).m);
        else if (name === GL_PROJECTION_MATRIX) out.set(top(GL_PROJECTION).m);
      },
      glBegin(which) {
        primitive = { mode: which, vertices: [] };
      },
      glEnd() {
        if (primitive !== null) endPrimitive();
        primitive = null;
      },
      glNormal3dv(v) {
        normal = [v[0], v[1], v[2]];
      },
      glNormal3fv(v) {
        normal = [v[0], v[1], v[2]];
      },
      glVertex3d: vertex,

      // Draws the scene into the WebGL context: the last viewport, clear and
      // projection the host set, the depth test as it left it.
      present() {
        if (!webgl) return;
        webgl.viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        webgl.clearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        let mask = 0;
        if (clearMask & GL_COLOR_BUFFER_BIT) mask |= webgl.COLOR_BUFFER_BIT;
        if (clearMask & GL_DEPTH_BUFFER_BIT) mask |= webgl.DEPTH_BUFFER_BIT;
        webgl.clear(mask);
        clearMask = 0;
        if (enabled.has(GL_DEPTH_TEST)) webgl.enable(webgl.DEPTH_TEST);
        else webgl.disable(webgl.DEPTH_TEST);
        webgl.depthFunc(webgl.LESS);
        if (enabled.has(GL_CULL_FACE)) webgl.enable(webgl.CULL_FACE);
        else webgl.disable(webgl.CULL_FACE);
        const p = program;
        webgl.useProgram(p.program);
        webgl.uniformMatrix4fv(p.projection, false, top(GL_PROJECTION).m);
        webgl.bindBuffer(webgl.ARRAY_BUFFER, p.buffer);
        webgl.bufferData(webgl.ARRAY_BUFFER, new Float32Array(scene), webgl.DYNAMIC_DRAW);
        const stride = 12 * 4;
        webgl.enableVertexAttribArray(p.position);
        webgl.vertexAttribPointer(p.position, 4, webgl.FLOAT, false, stride, 0);
        webgl.enableVertexAttribArray(p.frontColour);
        webgl.vertexAttribPointer(p.frontColour, 4, webgl.FLOAT, false, stride, 16);
        webgl.enableVertexAttribArray(p.backColour);
        webgl.vertexAttribPointer(p.backColour, 4, webgl.FLOAT, false, stride, 32);
        webgl.drawArrays(webgl.TRIANGLES, 0, triangles * 3);
      },
    };
  }

  if (typeof module === 'object' && module.exports) {
    module.exports = { makeFixedFunctionGl };
  } else {
    root.makeFixedFunctionGl = makeFixedFunctionGl;
  }
})(this);
