#!/usr/bin/env python3
"""Puts the web client's served files together in build-web/play: the script, WebAssembly and data emcc made,
each renamed by its content so that a browser may keep it for good; the page's own files from web/page, the page
told those names and the service worker the build's name and its files; and beside every file that compresses,
the copies the service sends to a browser that takes them: gzip (by Debian's zopfli where it is installed) and
brotli (where Debian's brotli is).

    web-stage.py BUILT PAGE OUT   (BUILT: where emcc wrote matka.js/.wasm/.data; PAGE: web/page)"""

import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

BUILT_FILES = ("matka.js", "matka.wasm", "matka.data")
# What an earlier build left in the folder and this one replaces.
EARLIER = re.compile(r"^matka(\.[0-9a-f]{16})?\.(js|wasm|data)(\.gz|\.br)?$")
# Pictures are compressed already.
KEPT_AS_THEY_ARE = (".png",)


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def write(path, data):
    """Whole or not at all: the service may be sending the folder's files meanwhile."""
    part = path + ".part"
    with open(part, "wb") as f:
        f.write(data)
    os.replace(part, path)


def replaced(text, old, new):
    if old not in text:
        sys.exit("web-stage: the page has no %r to give the build's names to" % old)
    return text.replace(old, new)


def compress(path, zopfli, brotli):
    """Zopfli's gzip is a twentieth smaller than zlib's best and any gzip reader takes it."""
    data = open(path, "rb").read()
    if zopfli:
        gzipped = subprocess.run([zopfli, "--i1", "-c", path], check=True, capture_output=True).stdout
    else:
        gzipped = gzip.compress(data, 9, mtime=0)
    copies = [(".gz", gzipped)]
    if brotli:
        copies.append((".br", subprocess.run([brotli, "-q", "11", "-c", path], check=True, capture_output=True).stdout))
    for suffix, copy in copies:
        if len(copy) < len(data):
            write(path + suffix, copy)
        elif os.path.exists(path + suffix):
            os.remove(path + suffix)


def main(built, page, out):
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        if EARLIER.match(name):
            os.remove(os.path.join(out, name))

    named = {}
    for name in BUILT_FILES:
        data = open(os.path.join(built, name), "rb").read()
        stem, extension = os.path.splitext(name)
        named[name] = "%s.%s%s" % (stem, digest(data), extension)
        write(os.path.join(out, named[name]), data)

    page_files = sorted(n for n in os.listdir(page) if os.path.isfile(os.path.join(page, n)))
    for name in page_files:
        if name not in ("index.html", "service-worker.js"):
            shutil.copyfile(os.path.join(page, name), os.path.join(out, name + ".part"))
            os.replace(os.path.join(out, name + ".part"), os.path.join(out, name))

    index = open(os.path.join(page, "index.html"), encoding="utf-8").read()
    index = replaced(index, '<script src="matka.js">', '<script src="%s">' % named["matka.js"])
    index = replaced(index, '<script src="start.js">', '<script src="start.js" data-wasm="%s" data-data="%s">'
                     % (named["matka.wasm"], named["matka.data"]))
    write(os.path.join(out, "index.html"), index.encode("utf-8"))

    # The worker keeps what the page loads; the manifest's larger icons are fetched by the browser itself, once,
    # when the app is installed.
    manifest = json.load(open(os.path.join(page, "manifest.webmanifest"), encoding="utf-8"))
    installer_only = {icon["src"] for icon in manifest.get("icons", []) if icon["src"] not in index}
    files = sorted(n for n in page_files if n not in installer_only and n != "service-worker.js")
    files += sorted(named.values())
    build = digest("".join(n + digest(open(os.path.join(out, n), "rb").read()) for n in files).encode())
    worker = "const build = %s;\nconst files = %s;\n" % (json.dumps(build), json.dumps(files))
    worker += open(os.path.join(page, "service-worker.js"), encoding="utf-8").read()
    write(os.path.join(out, "service-worker.js"), worker.encode("utf-8"))

    zopfli, brotli = shutil.which("zopfli"), shutil.which("brotli")
    for tool, without in ((zopfli, "zopfli is not installed, so the gzip copies are zlib's"),
                          (brotli, "brotli is not installed, so the files have gzip copies only")):
        if not tool:
            print("web-stage: " + without)
    for name in sorted(os.listdir(out)):
        path = os.path.join(out, name)
        if os.path.isfile(path) and not name.endswith((".gz", ".br", ".part") + KEPT_AS_THEY_ARE):
            compress(path, zopfli, brotli)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
