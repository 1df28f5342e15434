#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

"""Writes the test font the text and font tests measure with.

Every character advances exactly 7 pixels at a pixel size of 10, the line
height is 10 (ascent 8, descent 2, no leading). Printable characters share one
glyph, a solid box that fills the whole cell, so whatever a test paints shows
up as whole 7 x 10 blocks of the pen's colour; blanks advance without ink.

Usage: makefixturefont.py OUTPUT.ttf
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_EM = 640  # 64 units per pixel at 10 px: advances and metrics are exact
ADVANCE = 448       # 7 px
ASCENT = 512        # 8 px
DESCENT = -128      # 2 px
FAMILY = "Solvane Fixture"


def box_glyph():
    pen = TTGlyphPen(None)
    pen.moveTo((0, DESCENT))
    pen.lineTo((0, ASCENT))
    pen.lineTo((ADVANCE, ASCENT))
    pen.lineTo((ADVANCE, DESCENT))
    pen.closePath()
    return pen.glyph()


def blank_glyph():
    return TTGlyphPen(None).glyph()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    blanks = [0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x2028, 0x2029]
    inked = list(range(0x21, 0x7F)) + list(range(0xA1, 0x100))
    inked += list(range(0x05D0, 0x05EB))  # Hebrew letters, for right-to-left text
    inked += [0x2026]                     # the ellipsis used when eliding

    glyph_order = [".notdef", "box", "blank"]
    cmap = {cp: "blank" for cp in blanks}
    cmap.update({cp: "box" for cp in inked})

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(glyph_order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({".notdef": box_glyph(), "box": box_glyph(), "blank": blank_glyph()})
    fb.setupHorizontalMetrics({name: (ADVANCE, 0) for name in glyph_order})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT, lineGap=0)
    fb.setupNameTable({"familyName": FAMILY, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=-DESCENT,
                version=4, fsSelection=0x40 | 0x80,  # REGULAR | USE_TYPO_METRICS
                xAvgCharWidth=ADVANCE)
    fb.font["OS/2"].panose["bProportion"] = 9  # monospaced
    fb.setupPost(isFixedPitch=1)
    fb.save(sys.argv[1])


if __name__ == "__main__":
    main()
