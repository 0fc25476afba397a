// What the module needs before it loads: the canvas it draws on, and the names the build gave its WebAssembly and
// data (each named by its content, given on this script's element). A long press shows no menu over it.
var Module = {
  canvas: document.getElementById("canvas"),
  locateFile: (function(built) {
    var names = { "matka.wasm": built.wasm, "matka.data": built.data };
    return function(name, prefix) { return prefix + (names[name] || name); };
  })(document.currentScript.dataset)
};
Module.canvas.addEventListener("contextmenu", function(event) { event.preventDefault(); });

// The service worker keeps the app's files, so that a second start downloads nothing and one without a network
// still opens.
if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("service-worker.js").catch(function(error) {
    console.warn("The app's files cannot be kept for a start without a network: " + error);
  });
}
