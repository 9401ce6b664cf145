// The WebAssembly inside this file is compiled from the text itself: a page
// makes no request for it, not even of its data: address (emscripten's
// loader would fetch that in a browser). A host's own instantiateWasm wins.
if (!Module['instantiateWasm']) {
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(
      function (output) {
        receiveInstance(output['instance'], output['module']);
      },
      function (reason) {
        abort('the embedded WebAssembly does not compile: ' + reason);
      }
    );
    return {};
  };
}
