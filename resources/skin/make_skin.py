#!/usr/bin/env python3
"""Draws the twelve tab-strip bitmaps (24-bit BMP, no transparency) into this folder.

Run it again after changing a colour or a shape; the .bmp files are committed so the build
needs no Python.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

BAND = (183, 182, 180)
BAND_TOP = (208, 207, 205)
BAND_WHITE = (255, 255, 255)
BAND_GREY = (150, 149, 147)
TAB_DOWN = (242, 243, 243)
TAB_HOVER = (228, 228, 227)
TAB_UP = (199, 199, 197)
FRAME_DOWN = (112, 112, 110)
FRAME = (138, 138, 136)
ICON = (52, 52, 52)
ICON_DISABLED = (150, 150, 148)
BUTTON_HOVER = (228, 228, 227)
BUTTON_HOVER_FRAME = (124, 124, 122)


class Bitmap:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Fills the rectangle [x0, x1) x [y0, y1)."""
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, c)

    def save(self, name):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):  # BMP rows run bottom-up
            line = bytearray()
            for r, g, b in self.px[y]:
                line += bytes((b, g, r))
            line += b"\0" * (row - len(line))
            data += line
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835,
                           0, 0)
        with open(os.path.join(HERE, name + ".bmp"), "wb") as f:
            f.write(header + info + data)


def lighter(c, d):
    return tuple(min(255, v + d) for v in c)


def background():
    b = Bitmap(150, 25, BAND)
    b.rect(0, 0, 150, 1, BAND_TOP)
    b.rect(0, 23, 150, 24, BAND_WHITE)
    b.rect(0, 24, 150, 25, BAND_GREY)
    b.save("TabSet_Background")


def tab(name, fill, frame, open_bottom):
    w, h = 60, 23
    b = Bitmap(w, h, fill)
    # a soft highlight towards the top of the tab
    for y in range(1, 8):
        b.rect(1, y, w - 1, y + 1, lighter(fill, (8 - y) * 2))
    # frame with rounded top corners; the corners show the band behind the tab
    b.rect(2, 0, w - 2, 1, frame)
    b.rect(0, 2, 1, h, frame)
    b.rect(w - 1, 2, w, h, frame)
    b.set(1, 1, frame)
    b.set(w - 2, 1, frame)
    for x, y in ((0, 0), (1, 0), (0, 1), (w - 1, 0), (w - 2, 0), (w - 1, 1)):
        b.set(x, y, BAND)
    if not open_bottom:
        b.rect(0, h - 1, w, h, frame)
    b.save(name)


def hover_box(b):
    b.rect(0, 0, b.w, b.h, BUTTON_HOVER_FRAME)
    b.rect(1, 1, b.w - 1, b.h - 1, BUTTON_HOVER)


def pick_button(name, hover):
    b = Bitmap(22, 18, BAND)
    if hover:
        hover_box(b)
    # three list rows with bullets
    for y in (4, 8, 12):
        b.rect(4, y, 6, y + 2, ICON)
        b.rect(8, y, 14, y + 1, ICON)
    # a small arrow pointing down beside the list
    for i, y in enumerate(range(8, 11)):
        b.rect(15 + i, y, 20 - i, y + 1, ICON)
    b.save(name)


def scroll_button(name, direction, state):
    b = Bitmap(15, 15, BAND)
    if state == "hover":
        hover_box(b)
    colour = ICON_DISABLED if state == "disabled" else ICON
    # a triangle 4 pixels deep, 7 high, centred
    for i in range(4):
        x = (5 + i) if direction == "right" else (9 - i)
        b.rect(x, 4 + i, x + 1, 11 - i, colour)
    b.save(name)


def main():
    background()
    tab("TabSet_Tab_Up", TAB_UP, FRAME, False)
    tab("TabSet_Tab_Hover", TAB_HOVER, FRAME, False)
    tab("TabSet_Tab_Down", TAB_DOWN, FRAME_DOWN, True)
    pick_button("TabSet_PickButton_Up", False)
    pick_button("TabSet_PickButton_Hover", True)
    for direction, word in (("left", "Left"), ("right", "Right")):
        scroll_button("TabSet_Scroll%sButton_Up" % word, direction, "up")
        scroll_button("TabSet_Scroll%sButton_Hover" % word, direction, "hover")
        scroll_button("TabSet_Scroll%sButton_Disabled" % word, direction, "disabled")


if __name__ == "__main__":
    main()
