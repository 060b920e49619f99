#!/usr/bin/env bash
# Installs what is missing, builds, prepares the workspace folder (build/bin) and
# starts the configurator. Without a display it runs the main job headless
# instead: compile the example configuration and flash it, with firmware, into
# the simulated converter through the serial updater.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
scripts/prepare-workspace.sh build/bin
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here (DISPLAY is not set): the configurator's window cannot open."
  echo "Running the update headless against the simulated converter instead."
  echo "(For the window, run on a desktop or under a virtual display: xvfb-run -a ./run.sh)"
  echo
  exec scripts/headless-demo.sh build/bin
fi
exec build/bin/Lumaro_MTCPs_Mm
