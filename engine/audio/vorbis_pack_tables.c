/* Configure-time tool of the web build (cmake/Vorbis.cmake): prints the C header that packs
 * libvorbis's window shapes for ms_unpack_float_table, after checking that unpacking gives
 * back every table bit for bit and that ms_fill_ogg_crc_table writes libogg's checksum table.
 * Exits non-zero, printing nothing usable, when either differs.
 *
 * Compiled with the decoder's own window.c and crctable.h included (MS_VORBIS_WINDOW_C,
 * MS_OGG_CRCTABLE_H: their paths), by the same compiler as the game, so that each float
 * literal is read exactly as the game's decoder would read it. */
#include <stdio.h>

#include MS_VORBIS_WINDOW_C
#include MS_OGG_CRCTABLE_H
#include "engine/audio/vorbis_tables.h"

static int32_t packed[4096];
static float unpacked[4096];
static uint32_t crc[8][256];

int main(void) {
  ms_fill_ogg_crc_table(crc);
  if (memcmp(crc, crc_lookup, sizeof crc) != 0) {
    fprintf(stderr, "vorbis_pack_tables: the checksum table differs from libogg's\n");
    return 1;
  }
  printf("/* Made by engine/audio/vorbis_pack_tables.c from libvorbis's window.c. */\n");
  for (int t = 0; t < 8; ++t) {
    const int count = 32 << t;
    uint32_t previous_bits = 0, previous_step = 0;
    for (int i = 0; i < count; ++i) {
      uint32_t bits;
      memcpy(&bits, &vwin[t][i], sizeof bits);
      const uint32_t step = bits - previous_bits;
      packed[i] = (int32_t)(step - previous_step);
      previous_bits = bits;
      previous_step = step;
    }
    ms_unpack_float_table(packed, unpacked, count);
    if (memcmp(unpacked, vwin[t], (size_t)count * sizeof(float)) != 0) {
      fprintf(stderr, "vorbis_pack_tables: window %d does not unpack to itself\n", count * 2);
      return 1;
    }
    /* Unsized: the window.c that includes it checks that each holds as many as its table. */
    printf("static const int32_t ms_vwin%d_packed[] = {", count * 2);
    for (int i = 0; i < count; ++i) {
      printf("%s%d", i == 0 ? "\n" : (i % 16 ? "," : ",\n"), (int)packed[i]);
    }
    printf("};\n");
  }
  return 0;
}
