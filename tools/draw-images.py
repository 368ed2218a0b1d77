#!/usr/bin/python3
"""Draws every picture of the application into resources/images/.

All pictures are the project's own drawings: shapes, gradients and the DejaVu Sans face of
Debian's fonts-dejavu-core. Each is drawn at four times its size and scaled down, so edges are
smooth; nothing depends on time or chance, so a re-run writes the same files.

    apt-get install python3-pil fonts-dejavu-core
    tools/draw-images.py
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
S = 4  # supersampling factor

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def rgb(text, alpha=255):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4)) + (alpha,)


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size * S)


class Canvas:
    """A picture drawn at S times its size in logical coordinates."""

    def __init__(self, width, height, background=CLEAR):
        self.width, self.height = width, height
        self.image = Image.new("RGBA", (width * S, height * S), background)
        self.draw = ImageDraw.Draw(self.image)

    @staticmethod
    def box(x0, y0, x1, y1):
        return [round(x0 * S), round(y0 * S), round(x1 * S) - 1, round(y1 * S) - 1]

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1, radius=0):
        self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=round(radius * S),
                                    fill=fill, outline=outline, width=max(1, round(width * S)))

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.draw.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                          width=max(1, round(width * S)))

    def line(self, points, fill, width=1):
        self.draw.line([(round(x * S), round(y * S)) for x, y in points], fill=fill,
                       width=max(1, round(width * S)), joint="curve")

    def polygon(self, points, fill=None, outline=None):
        self.draw.polygon([(round(x * S), round(y * S)) for x, y in points], fill=fill,
                          outline=outline)

    def arc(self, cx, cy, r, start, end, fill, width=1):
        self.draw.arc(self.box(cx - r, cy - r, cx + r, cy + r), start, end, fill=fill,
                      width=max(1, round(width * S)))

    def text(self, x, y, text, size, fill, bold=True, anchor="la"):
        self.draw.text((round(x * S), round(y * S)), text, font=font(size, bold), fill=fill,
                       anchor=anchor)

    def vgradient(self, x0, y0, x1, y1, top, bottom, radius=0):
        """A vertical gradient from top to bottom colour, clipped to a rounded rectangle."""
        h = max(1, round((y1 - y0) * S))
        w = max(1, round((x1 - x0) * S))
        strip = Image.new("RGBA", (w, h))
        px = ImageDraw.Draw(strip)
        for y in range(h):
            t = y / max(1, h - 1)
            px.line([(0, y), (w, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
        mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(mask).rounded_rectangle([0, 0, w - 1, h - 1], radius=round(radius * S),
                                               fill=255)
        # Blend over what is drawn already: a see-through gradient (a glare) must not cut a
        # see-through hole into the picture.
        alpha = Image.new("L", (w, h), 0)
        alpha.paste(strip.getchannel("A"), (0, 0), mask)
        strip.putalpha(alpha)
        self.image.alpha_composite(strip, (round(x0 * S), round(y0 * S)))

    def save(self, name):
        path = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        small = self.image.resize((self.width, self.height), Image.LANCZOS)
        small.save(path, "PNG", optimize=True)


def radar_emblem(c, cx, cy, r, colour, width):
    """The maker's emblem: a dot sending out three arcs to the right."""
    c.ellipse(cx - r * 0.18, cy - r * 0.18, cx + r * 0.18, cy + r * 0.18, fill=colour)
    for i, k in enumerate((0.45, 0.7, 0.95)):
        c.arc(cx, cy, r * k, -45, 45, colour, width)


# --- Window frame ----------------------------------------------------------------------------

def logo():
    c = Canvas(240, 56)
    radar_emblem(c, 20, 28, 26, rgb("#b5d6e5"), 3)
    c.text(50, 28, "KORVANE", 24, rgb("#f2f4f6"), anchor="lm")
    c.save("korvane_logo_black.png")


def status_panel():
    c = Canvas(420, 49)
    c.rect(1, 1, 419, 48, fill=rgb("#0f2430"), radius=9)
    c.vgradient(3, 3, 417, 46, rgb("#a9d0e2"), rgb("#7daec6"), radius=7)
    c.rect(3, 3, 417, 46, outline=rgb("#113548", 120), width=1, radius=7)
    # A soft glare along the top edge of the display.
    c.vgradient(8, 4, 412, 14, rgb("#ffffff", 70), rgb("#ffffff", 0), radius=5)
    c.save("bg_status.png")


def search_fields():
    for name, face, border, glass in (("bg_search.png", "#ffffff", "#1a1a1a", "#343434"),
                                      ("bg_search_inactive.png", "#ffffff", "#3a3a3a",
                                       "#c4c8ca")):
        c = Canvas(155, 23)
        c.rect(0, 0, 155, 23, fill=rgb(border), radius=11.5)
        c.rect(1, 1, 154, 22, fill=rgb(face), radius=10.5)
        c.vgradient(8, 1, 147, 4, rgb("#dcdcdc"), rgb(face))
        # The magnifier sits in the zone a click searches in (x 135 to 151).
        c.ellipse(137, 5, 146, 14, outline=rgb(glass), width=1.6)
        c.line([(145, 13), (150, 18)], rgb(glass), 2)
        c.save(name)
    # The edit fills the frame's white face (a line edit paints its own white base anyway);
    # a disabled field shows by its grey text and the faded magnifier.
    c = Canvas(124, 20, rgb("#ffffff"))
    c.vgradient(0, 0, 124, 3, rgb("#dcdcdc"), rgb("#ffffff"))
    c.save("bg_search_edit.png")


def list_highlight():
    c = Canvas(16, 23)
    c.vgradient(0, 0, 16, 23, rgb("#6b9ab4"), rgb("#3d6c87"))
    c.rect(0, 0, 16, 1, fill=rgb("#8fb6cb"))
    c.rect(0, 22, 16, 23, fill=rgb("#2f566d"))
    c.save("list_highlight.png")


def empty_page():
    c = Canvas(360, 240)
    colour = rgb("#aab5bb")
    radar_emblem(c, 120, 110, 110, colour, 10)
    c.text(180, 215, "KORVANE", 28, colour, anchor="mm")
    c.save("emptybg.png")


def add_folder_buttons():
    for name, top, bottom, sign in (("button_addcol.png", "#5a5a5a", "#303030", "#d8d8d8"),
                                    ("button_addcol_h.png", "#2a2a2a", "#474747", "#ffffff")):
        c = Canvas(37, 17)
        c.vgradient(0, 0, 37, 17, rgb("#111111"), rgb("#111111"), radius=4)
        c.vgradient(1, 1, 36, 16, rgb(top), rgb(bottom), radius=3.5)
        c.rect(14.5, 7.5, 22.5, 9.5, fill=rgb(sign))
        c.rect(17.5, 4.5, 19.5, 12.5, fill=rgb(sign))
        c.save(name)


# --- Side-list icons (23 x 13, folders 23 x 16) ---------------------------------------------

def mileage_log_icon():
    c = Canvas(23, 13)
    c.rect(5, 1, 18, 12, fill=rgb("#2f566d"), radius=1.5)
    c.rect(7, 2, 17, 11, fill=rgb("#f2f4f6"), radius=0.8)
    for y in (4.5, 6.5, 8.5):
        c.line([(9, y), (15.5, y)], rgb("#6b9ab4"), 0.9)
    c.save("ritregistratie.png")


def alert_book_icon():
    c = Canvas(23, 13)
    c.polygon([(11.5, 0.5), (18.5, 12.5), (4.5, 12.5)], fill=rgb("#c0392b"))
    c.polygon([(11.5, 3), (16.3, 11.3), (6.7, 11.3)], fill=rgb("#f7d774"))
    c.rect(10.9, 5, 12.1, 9, fill=rgb("#222222"))
    c.rect(10.9, 9.8, 12.1, 10.9, fill=rgb("#222222"))
    c.save("alertbook.png")


def device_icons():
    c = Canvas(23, 13)
    c.rect(3, 1, 20, 12, fill=rgb("#222222"), radius=2)
    c.rect(5, 3, 18, 10, fill=rgb("#7daec6"), radius=0.8)
    c.save("lm.png")

    c = Canvas(23, 13)
    c.rect(4, 2, 19, 11, fill=rgb("#3a4650"), radius=1.5)
    c.rect(6, 4, 12, 9, fill=rgb("#9aa7af"), radius=0.5)
    c.ellipse(14.5, 5, 17, 7.5, fill=rgb("#6fd36f"))
    c.save("trelle.png")

    c = Canvas(23, 13)
    c.rect(2, 3, 15, 10, fill=rgb("#2f566d"), radius=1.5)
    c.rect(15, 4.5, 21, 8.5, fill=rgb("#b8bec2"))
    c.rect(16.5, 5.5, 17.5, 6.5, fill=rgb("#444444"))
    c.rect(18.5, 5.5, 19.5, 6.5, fill=rgb("#444444"))
    c.save("zrt_icon.png")


def folder(c, colour, tab):
    c.rect(3, 2, 11, 6, fill=rgb(tab), radius=1)
    c.rect(3, 4, 20, 14, fill=rgb(colour), radius=1.5)
    c.rect(3, 6, 20, 14, fill=rgb(colour, 255), radius=1.5)
    c.line([(4, 6.2), (19, 6.2)], rgb("#ffffff", 110), 0.8)


def folder_icons():
    c = Canvas(23, 16)
    folder(c, "#6b9ab4", "#4f7e99")
    c.save("collection.png")

    c = Canvas(23, 16)
    folder(c, "#8a7fb8", "#6c619b")
    # A small spark marks a folder filled by its rules.
    cx, cy = 11.5, 10
    points = []
    for i in range(8):
        r = 3.2 if i % 2 == 0 else 1.3
        a = math.pi / 4 * i - math.pi / 2
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    c.polygon(points, fill=rgb("#ffffff"))
    c.save("smartcollection.png")


# --- Dragged records ------------------------------------------------------------------------

def drag_picture():
    # The cursor's hot spot is at (30, 10): the rows hang just below and right of it.
    c = Canvas(72, 30)
    for i, y in enumerate((12, 17, 22)):
        c.rect(22 + i, y, 70 - 2 * i, y + 7, fill=rgb("#f2f4f6", 235),
               outline=rgb("#3d6c87", 235), width=1, radius=2)
        c.line([(26 + i, y + 3.5), (60 - 2 * i, y + 3.5)], rgb("#6b9ab4", 235), 1)
    c.save("drag.png")


# --- Device panel pictures (250 wide) -------------------------------------------------------

def lm_picture():
    c = Canvas(250, 170)
    c.ellipse(30, 150, 220, 166, fill=rgb("#000000", 40))
    c.vgradient(20, 20, 230, 150, rgb("#3b3f44"), rgb("#15171a"), radius=18)
    c.rect(20, 20, 230, 150, outline=rgb("#0a0a0a"), width=2, radius=18)
    c.vgradient(38, 36, 212, 122, rgb("#a9d0e2"), rgb("#6d9fb8"), radius=6)
    c.text(125, 66, "120", 30, rgb("#113548"), anchor="mm")
    c.text(125, 100, "km/h", 12, rgb("#113548"), bold=False, anchor="mm")
    for x in (90, 125, 160):
        c.ellipse(x - 6, 128, x + 6, 140, fill=rgb("#55595e"))
    c.save("device_lm_full.png")


def trelle_picture():
    c = Canvas(250, 170)
    c.ellipse(30, 150, 220, 166, fill=rgb("#000000", 40))
    c.vgradient(30, 30, 220, 148, rgb("#56636c"), rgb("#2a333a"), radius=12)
    c.rect(30, 30, 220, 148, outline=rgb("#15191c"), width=2, radius=12)
    c.rect(50, 50, 150, 128, fill=rgb("#1d2328"), radius=4)
    for i in range(6):
        c.line([(60, 60 + 12 * i), (140, 60 + 12 * i)], rgb("#3c4852"), 3)
    c.ellipse(172, 60, 190, 78, fill=rgb("#6fd36f"))
    c.ellipse(172, 92, 190, 110, fill=rgb("#e3a33b"))
    c.rect(210, 78, 232, 100, fill=rgb("#8a949a"), radius=2)
    c.save("device_trelle_full.png")


def zrt_picture():
    c = Canvas(250, 170)
    c.ellipse(30, 140, 220, 156, fill=rgb("#000000", 40))
    c.vgradient(30, 55, 170, 130, rgb("#4f7e99"), rgb("#23485e"), radius=16)
    c.rect(30, 55, 170, 130, outline=rgb("#132a38"), width=2, radius=16)
    c.vgradient(168, 70, 222, 115, rgb("#dfe3e6"), rgb("#9aa2a7"), radius=2)
    c.rect(182, 82, 192, 90, fill=rgb("#40464a"))
    c.rect(200, 82, 210, 90, fill=rgb("#40464a"))
    radar_emblem(c, 70, 92, 30, rgb("#b5d6e5"), 3)
    c.text(120, 92, "ZRT", 16, rgb("#f2f4f6"), anchor="mm")
    c.save("device_zrt_full.png")


def firmware_updates_picture():
    c = Canvas(119, 92)
    c.rect(22, 30, 96, 86, fill=rgb("#2a333a"), radius=6)
    for i in range(5):
        x = 32 + 14 * i
        c.rect(x, 24, x + 5, 31, fill=rgb("#b8bec2"))
        c.rect(x, 85, x + 5, 91, fill=rgb("#b8bec2"))
    c.rect(34, 42, 84, 74, fill=rgb("#3d6c87"), radius=3)
    # The arrow of a download onto the chip.
    c.polygon([(52, 2), (67, 2), (67, 30), (78, 30), (59.5, 52), (41, 30), (52, 30)],
              fill=rgb("#6fd36f"), outline=rgb("#2e7d32"))
    c.save("image_firmwareupdates.png")


# --- Smart-folder rule buttons (19 x 19) ----------------------------------------------------

def rule_buttons():
    for name, face, sign, kind in (("smartselection/add.png", "#6b9ab4", "#ffffff", "+"),
                                   ("smartselection/remove.png", "#6b9ab4", "#ffffff", "-"),
                                   ("smartselection/remove_disabled.png", "#c3cacd", "#eef1f2",
                                    "-")):
        c = Canvas(19, 19)
        c.ellipse(1, 1, 18, 18, fill=rgb("#2f566d" if kind == "+" or face != "#c3cacd"
                                          else "#a4adb2"))
        c.ellipse(2, 2, 17, 17, fill=rgb(face))
        c.rect(5, 8.5, 14, 10.5, fill=rgb(sign))
        if kind == "+":
            c.rect(8.5, 5, 10.5, 14, fill=rgb(sign))
        c.save(name)


# --- Splash screen and About dialog ---------------------------------------------------------

def about_background():
    # Dark and plain on the right, where the name, version, copyright and web address are
    # drawn from x 325; the emblem and the product on the left.
    c = Canvas(611, 345)
    c.vgradient(0, 0, 611, 345, rgb("#1b2a35"), rgb("#0b1117"))
    radar_emblem(c, 70, 172, 230, rgb("#24394a"), 22)
    radar_emblem(c, 88, 150, 60, rgb("#b5d6e5"), 6)
    c.text(40, 250, "KORVANE", 34, rgb("#f2f4f6"))
    c.text(42, 292, "Desktop", 16, rgb("#7daec6"), bold=False)
    c.rect(300, 40, 302, 305, fill=rgb("#24394a"))
    c.save("about_bg.png")


def main():
    for draw in (logo, status_panel, search_fields, list_highlight, empty_page,
                 add_folder_buttons, mileage_log_icon, alert_book_icon, device_icons,
                 folder_icons, drag_picture, lm_picture, trelle_picture, zrt_picture,
                 firmware_updates_picture, rule_buttons, about_background):
        draw()
    return 0


if __name__ == "__main__":
    sys.exit(main())
