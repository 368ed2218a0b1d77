#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the application.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting with QT_QPA_PLATFORM=offscreen (the window is not visible)."
    export QT_QPA_PLATFORM=offscreen
fi
exec ./build/release/shell/korvane-desktop "$@"
