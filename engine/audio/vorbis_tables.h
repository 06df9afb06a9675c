/* The Ogg Vorbis decoder's two big constant tables, made at start-up instead of shipped: the
 * web build's copy of the decoder (cmake/Vorbis.cmake) fills libogg's page checksum table
 * and libvorbis's window shapes with these. The window shapes come from a packed form (the
 * differences of the differences of the floats' bit patterns, made and checked at configure
 * time by vorbis_pack_tables.c), so every float is the very one of libvorbis's table: the
 * decoded sound is the same, bit for bit, and the table is a quarter of the brotli bytes.
 * C, not C++: the decoder's files include it. */
#ifndef MS_ENGINE_AUDIO_VORBIS_TABLES_H
#define MS_ENGINE_AUDIO_VORBIS_TABLES_H

#include <stdint.h>
#include <string.h>

/* Unsigned arithmetic throughout: the differences wrap, exactly as when they were made. */
static inline void ms_unpack_float_table(const int32_t* packed, float* out, int count) {
  uint32_t bits = 0, step = 0;
  for (int i = 0; i < count; ++i) {
    step += (uint32_t)packed[i];
    bits += step;
    memcpy(&out[i], &bits, sizeof bits);
  }
}

/* libogg's page checksum (CRC-32, polynomial 0x04c11db7, not reflected) for eight bytes at a
 * time, as its own reference initialisation writes it. */
static inline void ms_fill_ogg_crc_table(uint32_t table[8][256]) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i << 24;
    for (int j = 0; j < 8; ++j) crc = (crc << 1) ^ ((crc & 0x80000000u) ? 0x04c11db7u : 0u);
    table[0][i] = crc;
  }
  for (int i = 0; i < 256; ++i) {
    for (int j = 1; j < 8; ++j) {
      table[j][i] = table[0][(table[j - 1][i] >> 24) & 0xFF] ^ (table[j - 1][i] << 8);
    }
  }
}

#endif
