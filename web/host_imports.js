// The module's imports: every OpenGL call the plug-in makes and the drawing
// library's two functions, each passed on to the function of the same name in
// the host's objects `opengl` and `drawing` (given to createZorbel). Numbers
// arrive as JavaScript numbers holding the exact float or double; an array
// argument arrives as a typed array over the module's memory, valid during
// the call only: the host reads glLightfv's four floats and glNormal3dv's
// three doubles from it, and writes glGetFloatv's sixteen into it.
//
// The live page's module (zorbel_live.js) takes the plug-in's calls itself,
// in the boundary trace's hooks, and passes them on under page_NAME, the same
// functions; it also imports the OpenGL calls with which the host's own code
// sets up each frame (render/gl_frame.cpp), passed on alike.

var imports = {
  glBegin: function (mode) {
    Module['opengl']['glBegin'](mode);
  },
  glDisable: function (cap) {
    Module['opengl']['glDisable'](cap);
  },
  glEnable: function (cap) {
    Module['opengl']['glEnable'](cap);
  },
  glEnd: function () {
    Module['opengl']['glEnd']();
  },
  glGetFloatv: function (name, values) {
    Module['opengl']['glGetFloatv'](name, HEAPF32.subarray(values >> 2, (values >> 2) + 16));
  },
  glLightfv: function (light, name, values) {
    Module['opengl']['glLightfv'](light, name, HEAPF32.subarray(values >> 2, (values >> 2) + 4));
  },
  glLoadIdentity: function () {
    Module['opengl']['glLoadIdentity']();
  },
  glMatrixMode: function (mode) {
    Module['opengl']['glMatrixMode'](mode);
  },
  glNormal3dv: function (v) {
    Module['opengl']['glNormal3dv'](HEAPF64.subarray(v >> 3, (v >> 3) + 3));
  },
  glPopMatrix: function () {
    Module['opengl']['glPopMatrix']();
  },
  glPushMatrix: function () {
    Module['opengl']['glPushMatrix']();
  },
  glRotatef: function (angle, x, y, z) {
    Module['opengl']['glRotatef'](angle, x, y, z);
  },
  glTranslatef: function (x, y, z) {
    Module['opengl']['glTranslatef'](x, y, z);
  },
  glVertex3d: function (x, y, z) {
    Module['opengl']['glVertex3d'](x, y, z);
  },
  box: function (x, y, z) {
    Module['drawing']['box'](x, y, z);
  },
  diffuse_color: function (r, g, b) {
    Module['drawing']['diffuse_color'](r, g, b);
  },
};
for (var name of Object.keys(imports)) {
  imports['page_' + name] = imports[name];
}

// The host's frame set-up.
imports.glClear = function (mask) {
  Module['opengl']['glClear'](mask);
};
imports.glClearColor = function (r, g, b, a) {
  Module['opengl']['glClearColor'](r, g, b, a);
};
imports.glDepthFunc = function (func) {
  Module['opengl']['glDepthFunc'](func);
};
imports.glLightModeli = function (name, value) {
  Module['opengl']['glLightModeli'](name, value);
};
imports.glLightModelfv = function (name, values) {
  Module['opengl']['glLightModelfv'](name, HEAPF32.subarray(values >> 2, (values >> 2) + 4));
};
imports.glLoadMatrixd = function (m) {
  Module['opengl']['glLoadMatrixd'](HEAPF64.subarray(m >> 3, (m >> 3) + 16));
};
imports.glViewport = function (x, y, width, height) {
  Module['opengl']['glViewport'](x, y, width, height);
};

mergeInto(LibraryManager.library, imports);
