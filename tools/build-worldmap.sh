#!/usr/bin/env bash
# Rebuilds the compiled-in world map (resources/resources/10m-admin-0-countries.shp/.shx and
# resources/resources/isocodes) from Natural Earth (npm package world-atlas) and Debian's
# iso-codes. Needs npm and the Debian packages python3-pyshp and iso-codes; the normal build
# never runs this, it uses the committed files.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
version=${WORLD_ATLAS_VERSION:-2.0.2}
/usr/bin/python3 -c 'import shapefile' 2>/dev/null \
    || { echo "Install python3-pyshp first: apt-get install python3-pyshp" >&2; exit 1; }
[ -f /usr/share/iso-codes/json/iso_3166-1.json ] \
    || { echo "Install iso-codes first: apt-get install iso-codes" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
npm install --silent --no-save --no-audit --no-fund --prefix "$tmp" "world-atlas@$version" >/dev/null
/usr/bin/python3 "$here/tools/build-worldmap.py" "$tmp/node_modules/world-atlas/countries-10m.json"
