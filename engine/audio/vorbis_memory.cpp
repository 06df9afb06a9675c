// The allocation functions that libogg and libvorbis call (their _ogg_malloc and kin, bound
// to these names by the ogg/config_types.h that cmake/Vorbis.cmake writes).

#include "engine/audio/vorbis_memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Every live block starts with this header, keeping the alignment malloc gives.
struct alignas(std::max_align_t) Block {
  Block* prev;
  Block* next;
};

thread_local Block* t_blocks = nullptr;

void Link(Block* block) {
  block->prev = nullptr;
  block->next = t_blocks;
  if (t_blocks != nullptr) t_blocks->prev = block;
  t_blocks = block;
}

void Unlink(Block* block) {
  if (block->prev != nullptr) {
    block->prev->next = block->next;
  } else {
    t_blocks = block->next;
  }
  if (block->next != nullptr) block->next->prev = block->prev;
}

Block* HeaderOf(void* user) {
  return static_cast<Block*>(user) - 1;
}

}  // namespace

extern "C" {

void* ms_vorbis_malloc(size_t size) {
  if (size > SIZE_MAX - sizeof(Block)) return nullptr;
  auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
  if (block == nullptr) return nullptr;
  Link(block);
  return block + 1;
}

void* ms_vorbis_calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* user = ms_vorbis_malloc(count * size);
  if (user != nullptr) std::memset(user, 0, count * size);
  return user;
}

void ms_vorbis_free(void* user) {
  if (user == nullptr) return;
  Block* block = HeaderOf(user);
  Unlink(block);
  std::free(block);
}

void* ms_vorbis_realloc(void* user, size_t size) {
  if (user == nullptr) return ms_vorbis_malloc(size);
  if (size > SIZE_MAX - sizeof(Block)) return nullptr;
  Block* block = HeaderOf(user);
  Unlink(block);
  auto* moved = static_cast<Block*>(std::realloc(block, sizeof(Block) + size));
  if (moved == nullptr) {
    Link(block);  // realloc failed: the old block is still valid and still ours
    return nullptr;
  }
  Link(moved);
  return moved + 1;
}

}  // extern "C"

namespace engine {

VorbisMemoryScope::~VorbisMemoryScope() {
  while (t_blocks != nullptr) {
    Block* block = t_blocks;
    t_blocks = block->next;
    std::free(block);
  }
}

}  // namespace engine
