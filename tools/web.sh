#!/usr/bin/env bash
# The web client (./run web installs what it needs first): its libraries built once with emcc, then the client's
# own sources into build-web/.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/web-libraries.sh
# emcc's optimizer needs acorn, which Debian keeps where this Node.js does not look by itself.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web/client -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web/client -j "$(nproc)"
