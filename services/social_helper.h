#pragma once
#include "core/mono_singleton.h"

// Starts the social-network client when its single instance comes into being.
class SocialHelper final : public MonoSingleton<SocialHelper> {
  MS_COMPONENT(SocialHelper)

 protected:
  void OnCreate() override;
};
