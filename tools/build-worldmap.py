#!/usr/bin/python3
"""Builds the compiled-in world map from public-domain Natural Earth data.

Input:  countries-10m.json of the npm package world-atlas (Natural Earth 1:10m admin-0
        countries as TopoJSON, ISO 3166-1 numeric ids) and Debian's iso-codes
        (/usr/share/iso-codes/json/iso_3166-1.json, numeric -> alpha-2).
Output: resources/resources/10m-admin-0-countries.shp and .shx (polygon shapefile, degrees)
        and resources/resources/isocodes (QDataStream: qint32 count, then one QString per
        shapefile record).

Records are sorted by country code, except that Russia must be record 183 and the United
States record 239: the lookup treats these two wide northern countries specially. Rings that
cross the 180 degree meridian (and Antarctica's ring around the pole) are cut into rings
that each stay within -180..180. Holes stay separate rings of their record.

Run tools/build-worldmap.sh, which fetches world-atlas with npm into a temporary folder.
"""
import json
import struct
import sys
from pathlib import Path

import shapefile  # Debian package python3-pyshp

RUSSIA_RECORD = 183
USA_RECORD = 239

# Features without a numeric id. Where the area has an undisputed ISO 3166-1 code it gets
# that code; disputed areas without one (Siachen Glacier, Spratly Is., Scarborough Reef,
# Bajo Nuevo Bank, Serranilla Bank) are left out, so points there have no country.
CODE_BY_NAME = {
    "Kosovo": "XK",
    "Somaliland": "SO",
    "N. Cyprus": "CY",
    "Cyprus U.N. Buffer Zone": "CY",
    "Dhekelia": "GB",
    "Akrotiri": "GB",
    "Baikonur": "KZ",
    "USNB Guantanamo Bay": "CU",
    "Coral Sea Is.": "AU",
    "Clipperton I.": "FR",
    # Christmas Island and the Cocos (Keeling) Islands share one feature; split below.
    "Indian Ocean Ter.": "CX/CC",
}


def decode_arcs(topo):
    sx, sy = topo["transform"]["scale"]
    tx, ty = topo["transform"]["translate"]
    arcs = []
    for arc in topo["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def ring_points(arcs, indices):
    out = []
    for i in indices:
        pts = arcs[i] if i >= 0 else arcs[~i][::-1]
        out.extend(pts if not out else pts[1:])
    return out


def clip(ring, keep, intersect):
    """Sutherland-Hodgman clip of a closed ring against one half-plane."""
    out = []
    n = len(ring)
    for k in range(n):
        cur, prev = ring[k], ring[k - 1]
        if keep(cur):
            if not keep(prev):
                out.append(intersect(prev, cur))
            out.append(cur)
        elif keep(prev):
            out.append(intersect(prev, cur))
    return out


def at_x(x0):
    def intersect(a, b):
        t = (x0 - a[0]) / (b[0] - a[0])
        return (x0, a[1] + t * (b[1] - a[1]))
    return intersect


def split_at_antimeridian(ring):
    """Returns rings within -180..180 whose odd-even interior equals the ring's."""
    if all(abs(a[0] - b[0]) <= 180 for a, b in zip(ring, ring[1:])):
        return [ring]
    # Unwrap the longitudes so the ring is continuous.
    unwrapped = [ring[0]]
    shift = 0.0
    for a, b in zip(ring, ring[1:]):
        if b[0] - a[0] > 180:
            shift -= 360
        elif b[0] - a[0] < -180:
            shift += 360
        unwrapped.append((b[0] + shift, b[1]))
    if abs(unwrapped[-1][0] - unwrapped[0][0]) > 180:
        # The ring goes once around a pole: close it along that pole.
        pole = -90.0 if sum(p[1] for p in ring) < 0 else 90.0
        unwrapped = unwrapped + [(unwrapped[-1][0], pole), (unwrapped[0][0], pole),
                                 unwrapped[0]]
    body = unwrapped[:-1]  # open ring for clipping
    lo = min(p[0] for p in body)
    hi = max(p[0] for p in body)
    rings = []
    k = int((lo + 180) // 360) - 1
    while -180 + 360 * k < hi:
        left, right = -180 + 360 * k, 180 + 360 * k
        part = clip(body, lambda p: p[0] >= left, at_x(left))
        part = clip(part, lambda p: p[0] <= right, at_x(right)) if part else []
        part = [(p[0] - 360 * k, p[1]) for p in part]
        cleaned = []
        for p in part:
            if not cleaned or cleaned[-1] != p:
                cleaned.append(p)
        if len(cleaned) >= 3 and len(set(cleaned)) >= 3:
            rings.append(cleaned + [cleaned[0]])
        k += 1
    return rings


def feature_polygons(arcs, geometry):
    polys = [geometry["arcs"]] if geometry["type"] == "Polygon" else geometry["arcs"]
    return [[ring_points(arcs, r) for r in poly] for poly in polys]


def main():
    root = Path(__file__).resolve().parent.parent
    atlas = Path(sys.argv[1])
    iso_path = Path(sys.argv[2] if len(sys.argv) > 2 else "/usr/share/iso-codes/json/iso_3166-1.json")
    out_dir = root / "resources" / "resources"

    topo = json.loads(atlas.read_text())
    iso = json.loads(iso_path.read_text())["3166-1"]
    alpha2 = {c["numeric"]: c["alpha_2"] for c in iso}
    arcs = decode_arcs(topo)

    records = []  # (code, name, list of rings)
    for g in topo["objects"]["countries"]["geometries"]:
        name = g["properties"]["name"]
        polygons = feature_polygons(arcs, g)
        if g.get("id"):
            code = alpha2[g["id"]]
        elif name in CODE_BY_NAME:
            code = CODE_BY_NAME[name]
        else:
            print(f"left out (no ISO code): {name}", file=sys.stderr)
            continue
        if code == "CX/CC":
            for c, wanted in (("CX", lambda lon: lon > 100), ("CC", lambda lon: lon <= 100)):
                parts = [p for p in polygons if wanted(p[0][0][0])]
                records.append((c, name, parts))
            continue
        records.append((code, name, polygons))

    records.sort(key=lambda r: (r[0], r[1]))
    russia = [r for r in records if r[0] == "RU"]
    usa = [r for r in records if r[0] == "US"]
    assert len(russia) == 1 and len(usa) == 1
    records = [r for r in records if r[0] not in ("RU", "US")]
    records.insert(RUSSIA_RECORD, russia[0])
    records.insert(USA_RECORD, usa[0])
    assert records[RUSSIA_RECORD][0] == "RU" and records[USA_RECORD][0] == "US"

    base = out_dir / "10m-admin-0-countries"
    writer = shapefile.Writer(str(base), shapeType=shapefile.POLYGON)
    writer.field("ISO_A2", "C", size=2)
    for code, _name, polygons in records:
        rings = []
        for poly in polygons:
            for ring in poly:
                rings.extend(split_at_antimeridian(ring))
        writer.poly([[list(p) for p in ring] for ring in rings])
        writer.record(code)
    writer.close()
    (out_dir / "10m-admin-0-countries.dbf").unlink()

    data = struct.pack(">i", len(records))
    for code, _name, _polygons in records:
        raw = code.encode("utf-16-be")
        data += struct.pack(">I", len(raw)) + raw
    (out_dir / "isocodes").write_bytes(data)
    print(f"{len(records)} records written to {out_dir}")


if __name__ == "__main__":
    main()
