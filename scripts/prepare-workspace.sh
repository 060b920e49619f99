#!/usr/bin/env bash
# Makes the folder of the built programs a workspace ready to use: MASTER,
# PROJECTS and LANGUAGE, with the example configuration and language template.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)/workspace-template"
dest="$1"
mkdir -p "$dest/MASTER" "$dest/PROJECTS" "$dest/LANGUAGE"
if [ -d "$src" ]; then
  # Copy without overwriting what the user already has.
  cp -rn "$src/." "$dest/"
fi
