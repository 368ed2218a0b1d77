#!/usr/bin/env python3
"""Writes resources/device_api/TRELLE_BootLoader.hex, the stand-in boot-loader image.

The real loader is firmware for the Trelle unit's controller that only its maker has. This
stand-in is a valid Intel HEX image of the same shape (216 bytes for RAM at 0x40000000, an
extended linear address record, a start linear address record), so the upload path can be
built and tested against the simulated unit. It does not speak the loader protocol: its
first word is an ARM branch to itself, so if a unit ever started it, it would only idle.
A real unit needs the maker's boot-loader image in its place.

Run from the project root: python3 tools/make-trelle-bootloader.py
"""
import os
import struct

RAM_BASE = 0x40000000
SIZE = 216


def record(rtype, address, data):
    body = bytes([len(data), address >> 8, address & 0xFF, rtype]) + data
    checksum = (-sum(body)) & 0xFF
    return ":" + (body + bytes([checksum])).hex().upper()


def image():
    idle = struct.pack("<I", 0xEAFFFFFE)  # ARM: b .
    text = b"Korvane Trelle boot-loader stand-in; not the maker's loader."
    data = idle + text
    return data + bytes(SIZE - len(data))


def main():
    data = image()
    lines = [record(4, 0, struct.pack(">H", RAM_BASE >> 16))]
    for offset in range(0, len(data), 16):
        lines.append(record(0, offset, data[offset:offset + 16]))
    lines.append(record(5, 0, struct.pack(">I", RAM_BASE)))
    lines.append(record(1, 0, b""))
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    path = os.path.join(root, "resources", "device_api", "TRELLE_BootLoader.hex")
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
