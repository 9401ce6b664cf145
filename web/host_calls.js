// What a JavaScript host calls: the plug-in's five exports with JavaScript
// values. The raw exports (_patchControl and the others) stay there too.

// The name is written into a buffer of the host's, as a host in C gives one.
Module['getExportModelName'] = function () {
  var buffer = _malloc(256);
  try {
    _getExportModelName(buffer);
    return UTF8ToString(buffer, 256);
  } finally {
    _free(buffer);
  }
};

// The callback table from the host's functions: addControl(id, label,
// minimum, maximum, step, defaultValue) gets the label as a string and the
// four values as the exact floats; getControlValue(modelId, controlId) and
// getTime() give numbers, passed on as doubles; slot6, slot7 and slot10
// (modelId, value), which the plug-in keeps but never calls, are optional.
// The other slots are null pointers. The functions of an earlier table are
// released once the plug-in holds the new one.
var zorbelTable = [];
Module['patchControl'] = function (host) {
  function unused() {}
  var added = [
    addFunction(function (id, label, minimum, maximum, step, defaultValue) {
      host.addControl(id, UTF8ToString(label), minimum, maximum, step, defaultValue);
    }, 'viiffff'),
    addFunction(function (modelId, controlId) {
      return host.getControlValue(modelId, controlId);
    }, 'dii'),
    addFunction(host.slot6 || unused, 'vii'),
    addFunction(host.slot7 || unused, 'vii'),
    addFunction(function () {
      return host.getTime();
    }, 'd'),
    addFunction(host.slot10 || unused, 'vii'),
  ];
  _patchControl(0, added[0], 0, 0, added[1], added[2], added[3], added[4], 0, added[5]);
  zorbelTable.forEach(removeFunction);
  zorbelTable = added;
};

Module['assignID'] = function (id) {
  _assignID(id);
};

Module['init'] = function () {
  return _init() !== 0;
};

Module['redraw_driver'] = function (id, second) {
  _redraw_driver(id, second);
};
