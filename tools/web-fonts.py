#!/usr/bin/env python3
"""Makes the web client's two DejaVu Sans faces hold only what the client can show, with fontTools' subsetter
(Debian's python3-fonttools): printable ASCII, which players type; Latin-1, for names and texts from the service;
the replacement character the client draws for a character a face lacks; and every other character the
layouts, the client's texts and the service's replies are written with (the rupee sign, the close mark, the
arrows and dots of the lists). The whole faces are 1.4 MB of the first load; these are a few dozen KB.

    web-fonts.py OUT FONT_DIR TEXT_FILE...   (writes OUT/DejaVuSans.ttf and OUT/DejaVuSans-Bold.ttf)"""

import os
import sys

from fontTools import subset

FACES = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")
ALWAYS = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | {0xFFFD}


def shown_characters(text_files):
    codes = set(ALWAYS)
    for path in text_files:
        with open(path, encoding="utf-8") as f:
            codes.update(ord(c) for c in f.read() if ord(c) > 0x7F)
    return codes


def main(out, font_dir, text_files):
    os.makedirs(out, exist_ok=True)
    codes = shown_characters(text_files)
    options = subset.Options()
    # Hinting stays: FreeType draws the subset exactly as it draws the whole face.
    options.hinting = True
    options.notdef_outline = True
    # FontForge's timestamp table, which nothing reads and the subsetter cannot cut.
    options.drop_tables += ["FFTM"]
    for face in FACES:
        font = subset.load_font(os.path.join(font_dir, face), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=codes)
        subsetter.subset(font)
        subset.save_font(font, os.path.join(out, face), options)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
