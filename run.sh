#!/usr/bin/env bash
# Installs what is missing, builds, prepares the workspace folder (build/bin) and
# starts the configurator.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
scripts/prepare-workspace.sh build/bin
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display here (DISPLAY is not set), so the configurator's window cannot open."
  echo "Run it on a desktop, or under a virtual display: xvfb-run -a ./run.sh"
  exit 1
fi
exec build/bin/Lumaro_MTCPs_Mm
