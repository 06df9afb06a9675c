/*
 * Uploads the font atlas and sprite images to GL and ties each texture's lifetime to a Texture
 * object. SpriteTextures uploads a sprite on its first Get and reuses the texture until
 * DropExpired finds the image gone. Deleting a texture calls GL, so destruction and assignment
 * need the context current too.
 */
#include "engine/render/gl/gl_textures.h"

#include <utility>

namespace engine::gl {

Texture& Texture::operator=(Texture&& other) noexcept {
  // Without this test a self-move would delete the texture and keep its dead id.
  if (this != &other) {
    if (id_ != 0) glDeleteTextures(1, &id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Texture::~Texture() {
  if (id_ != 0) glDeleteTextures(1, &id_);
}

Texture UploadFontAtlas(const FontAtlas& atlas) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows are tightly packed; under the default alignment of 4, a 5-texel row would be read as 8
  // bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas.distance.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return Texture(id);
}

Texture UploadImage(const RgbaImage& image) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return Texture(id);
}

// The sprite must not be null: a miss dereferences it.
GLuint SpriteTextures::Get(const std::shared_ptr<const RgbaImage>& sprite) {
  auto it = entries_.find(sprite.get());
  // An expired entry locks to null, so a reused address counts as a miss.
  if (it != entries_.end() && it->second.image.lock() == sprite) return it->second.texture.id();
  Entry entry{sprite, UploadImage(*sprite)};
  const GLuint id = entry.texture.id();
  // Replacing a stale entry move-assigns its Texture, which deletes the old one.
  entries_.insert_or_assign(sprite.get(), std::move(entry));
  return id;
}

void SpriteTextures::DropExpired() {
  std::erase_if(entries_, [](const auto& item) { return item.second.image.expired(); });
}

}  // namespace engine::gl
