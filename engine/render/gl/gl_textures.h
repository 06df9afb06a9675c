#pragma once
// GPU textures: the font atlas and one texture per live sprite RgbaImage.

#include <memory>
#include <unordered_map>

#include "engine/render/font_atlas.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/rgba_image.h"

namespace engine::gl {

// Deletes its texture; movable, not copyable.
class Texture {
 public:
  Texture() = default;
  explicit Texture(GLuint id) : id_(id) {}
  Texture(Texture&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  Texture& operator=(Texture&& other) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
};

// A one-channel texture of the atlas's distances (linear filtering, clamped).
Texture UploadFontAtlas(const FontAtlas& atlas);
// RGBA8 with mipmaps. The image must be usable (SpriteIsUsable).
Texture UploadImage(const RgbaImage& image);

// Keyed by the RgbaImage's address; the weak pointer tells a live RgbaImage from a new one that
// took the address of a freed one. Sprite contents are taken as immutable once drawn.
class SpriteTextures {
 public:
  GLuint Get(const std::shared_ptr<const RgbaImage>& sprite);
  // Deletes the textures of Images that no longer exist.
  void DropExpired();

 private:
  struct Entry {
    std::weak_ptr<const RgbaImage> image;
    Texture texture;
  };
  std::unordered_map<const RgbaImage*, Entry> entries_;
};

}  // namespace engine::gl
