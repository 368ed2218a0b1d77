#!/usr/bin/env bash
# Installs what is missing, builds the test preset (ASan + UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test -j"$(nproc)" "$@"
