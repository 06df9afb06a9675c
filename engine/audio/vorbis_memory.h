#pragma once
// The Ogg Vorbis decoder's memory, where the build compiles the decoder itself: every block
// it allocates is on a list of this thread, so that what its error paths forget to free
// (some of them do, on damaged files) is freed when the decode ends.

namespace engine {

// While one lives, the decoder's blocks belong to it; its end frees those still allocated.
// One at a time per thread.
class VorbisMemoryScope {
 public:
  VorbisMemoryScope() = default;
  ~VorbisMemoryScope();
  VorbisMemoryScope(const VorbisMemoryScope&) = delete;
  VorbisMemoryScope& operator=(const VorbisMemoryScope&) = delete;
};

}  // namespace engine
