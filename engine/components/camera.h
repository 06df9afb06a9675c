#pragma once
#include "engine/math/vec.h"
#include "engine/scene/component.h"

namespace engine {

// A camera on its scene object: looks along the object's +z, y up. Cameras draw in order
// of their depth (lower first, higher over it).
class Camera final : public Component {
  MS_COMPONENT(Camera)
  // The world's list of live cameras (World::ListInSceneOrder).
  static ComponentListId List();
  Camera() { JoinList(List()); }
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  int32_t depth = 0;
  bool clearColor = true;  // clear to `background`; else keep what is drawn below
  bool clearDepth = true;
  ColorRGBA background{0.1f, 0.2f, 0.3f, 1.0f};
  bool depthTexture = false;  // accepted; the renderer may ignore it
  int32_t cullingMask = -1;   // bit per layer (see MeshRenderer::layer)

  void VisitFields(FieldVisitor& v) override;
};

}  // namespace engine
