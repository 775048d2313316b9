// One of the level editor's workers: match3-sim (match3-editor.js, the game's
// own code) over the level package, answering the page's requests one at a
// time. The page compiles the program and downloads the package once, and
// hands both to every worker it starts.
"use strict";

// Inside a function of its own: the program's script, loaded into the
// worker's global scope, brings globals of its own (run, read...).
(() => {
let ready = null;

function start(wasm, data) {
  return new Promise((resolve, reject) => {
    self.Module = {
      getPreloadedPackage: () => data,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasm, imports).then((instance) => done(instance, wasm), reject);
        return {};
      },
      onRuntimeInitialized() {
        // Commands name the edited level as "edited.json", as the loader's
        // messages then do.
        self.Module.FS.chdir("/levels");
        resolve();
      },
      onAbort(what) {
        self.postMessage({ aborted: String(what || "the program stopped") });
        reject(new Error(String(what)));
      },
      print() {},
      printErr() {},
    };
    importScripts("match3-data.js", "match3-editor.js");
  });
}

function runSim(request) {
  const FS = self.Module.FS;
  for (const [path, text] of Object.entries(request.files || {})) {
    const slash = path.lastIndexOf("/");
    if (slash > 0) FS.mkdirTree(path.slice(0, slash));
    FS.writeFile(path, text);
  }
  const answer = self.Module.ccall("match3_editor_sim", "string", ["string"], [JSON.stringify(request.args)]);
  for (const path of request.remove || []) {
    try { FS.unlink(path); } catch (e) { /* never written */ }
  }
  return JSON.parse(answer);
}

// A file of the package: text, or bytes for a picture. Null when missing.
function readFile(request) {
  try {
    return self.Module.FS.readFile("/levels/" + request.path, request.binary ? {} : { encoding: "utf8" });
  } catch (e) {
    return null;
  }
}

self.onmessage = async (event) => {
  const request = event.data;
  if (request.op === "start") {
    ready = start(request.wasm, request.data);
    try {
      await ready;
      self.postMessage({ id: request.id, answer: true });
    } catch (e) {
      self.postMessage({ id: request.id, error: String(e && e.message || e) });
    }
    return;
  }
  try {
    await ready;
    const answer = request.op === "run" ? runSim(request) : request.op === "read" ? readFile(request) : null;
    self.postMessage({ id: request.id, answer });
  } catch (e) {
    self.postMessage({ id: request.id, error: String(e && e.message || e) });
  }
};
})();
