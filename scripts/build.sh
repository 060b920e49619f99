#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info); extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# Sources that arrive in an existing build folder are not always seen by moc's
# incremental scan; forgetting its stamps makes it look at every file again
# (it still regenerates only what changed).
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build -j"$(nproc)"
