// What the module needs before it loads: the canvas it draws on. A long press shows no menu over it.
var Module = { canvas: document.getElementById("canvas") };
Module.canvas.addEventListener("contextmenu", function(event) { event.preventDefault(); });
