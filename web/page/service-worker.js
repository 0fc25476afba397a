// The page's service worker: it keeps the app's own files in a cache named by the build, so that a second start
// downloads nothing and one without a network still reaches the sign-in screen. The build writes `build` (its
// name) and `files` (the app's files, by name below this folder) above this text. Nothing else is kept: every
// request to the API, the payment page among them, goes to the network as it is.
const cacheName = "matka-" + build;
const folder = new URL("./", self.location).pathname;

// A new build's worker fetches its files before it takes over, then takes over at once.
self.addEventListener("install", function(event) {
  event.waitUntil(caches.open(cacheName)
    .then(function(cache) { return cache.addAll(files); })
    .then(function() { return self.skipWaiting(); }));
});

// Once it has, the caches of earlier builds go.
self.addEventListener("activate", function(event) {
  event.waitUntil(caches.keys()
    .then(function(names) {
      return Promise.all(names.filter(function(name) { return name.startsWith("matka-") && name !== cacheName; })
        .map(function(name) { return caches.delete(name); }));
    })
    .then(function() { return self.clients.claim(); }));
});

self.addEventListener("fetch", function(event) {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin || !url.pathname.startsWith(folder))
    return;
  const name = url.pathname.slice(folder.length) || "index.html";
  if (!files.includes(name))
    return;
  event.respondWith(caches.open(cacheName)
    .then(function(cache) { return cache.match(name); })
    .then(function(kept) { return kept || fetch(request); }));
});
