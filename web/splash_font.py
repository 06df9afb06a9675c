#!/usr/bin/env python3
"""The splash's font atlas: the game's atlas file with only the texels that the splash's texts
and the solid block sample, every other texel the atlas's own background.

  splash_font.py <atlas.msfont> <prefab.json> <out.msfont>

The splash's texts are the TextLabels under the prefab's node named "Splash". The glyph table,
the kerning and the texture's size stay those of the full atlas, so that every text lays out
exactly as with it, and the splash's glyphs sample the very same texels: only the texture's
bytes differ, and a texture mostly of one value compresses to almost nothing. The page
replaces this file with the full atlas while the splash shows.
"""
import json
import math
import struct
import sys
from collections import Counter

HEADER = struct.Struct('<8s4I5f')
GLYPH = struct.Struct('<I9f')
KERNING = struct.Struct('<2If')
# Texels kept around each glyph's quad and the solid texel: linear filtering samples one
# texel beyond a quad's edge.
MARGIN = 2


def splash_texts(node, inside=False):
    inside = inside or node.get('name') == 'Splash'
    for component in node.get('components', []):
        if inside and component.get('type') == 'TextLabel':
            yield component.get('text', '')
    for child in node.get('children', []):
        yield from splash_texts(child, inside)


def main(atlas_path, prefab_path, out_path):
    data = open(atlas_path, 'rb').read()
    magic, width, height, glyph_count, kerning_count, *_, solid_u, solid_v = \
        HEADER.unpack_from(data, 0)
    if magic != b'MSFONT1\0':
        sys.exit(f'splash_font.py: {atlas_path} is not an atlas file')
    glyphs_at = HEADER.size
    texels_at = glyphs_at + glyph_count * GLYPH.size + kerning_count * KERNING.size
    if len(data) != texels_at + width * height:
        sys.exit(f'splash_font.py: {atlas_path}: the texture is not width * height bytes')
    texels = data[texels_at:]
    glyphs = {}
    for i in range(glyph_count):
        codepoint, *metrics = GLYPH.unpack_from(data, glyphs_at + i * GLYPH.size)
        glyphs[codepoint] = metrics[5:]  # u0, v0, u1, v1
    wanted = set()
    texts = list(splash_texts(json.load(open(prefab_path, encoding='utf-8'))))
    if not texts:
        sys.exit(f'splash_font.py: {prefab_path} has no text under a node named Splash')
    for text in texts:
        for ch in text:
            # A code point the atlas lacks draws as '?' (FontAtlas::Find).
            wanted.add(ord(ch) if ord(ch) in glyphs else ord('?'))

    keep = bytearray(width * height)

    def keep_rect(x0, y0, x1, y1):
        x0, y0 = max(0, x0 - MARGIN), max(0, y0 - MARGIN)
        x1, y1 = min(width, x1 + MARGIN), min(height, y1 + MARGIN)
        for y in range(y0, y1):
            keep[y * width + x0:y * width + x1] = b'\1' * (x1 - x0)

    for codepoint in wanted:
        if codepoint not in glyphs:
            continue
        u0, v0, u1, v1 = glyphs[codepoint]
        keep_rect(math.floor(min(u0, u1) * width), math.floor(min(v0, v1) * height),
                  math.ceil(max(u0, u1) * width), math.ceil(max(v0, v1) * height))
    sx, sy = math.floor(solid_u * width), math.floor(solid_v * height)
    keep_rect(sx, sy, sx + 1, sy + 1)

    background = Counter(texels).most_common(1)[0][0]
    out = bytearray(texels)
    for i in range(width * height):
        if not keep[i]:
            out[i] = background
    with open(out_path, 'wb') as f:
        f.write(data[:texels_at])
        f.write(out)


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit('usage: splash_font.py <atlas.msfont> <prefab.json> <out.msfont>')
    main(*sys.argv[1:])
