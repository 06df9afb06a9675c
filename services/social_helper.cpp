#include "services/social_helper.h"

#include "engine/services/service_clients.h"

void SocialHelper::OnCreate() {
  MonoSingleton<SocialHelper>::OnCreate();
  if (!IsAlive()) return;
  // No callbacks and no application identity: the settings' SocialAppId is not read.
  engine::ServiceClients::Of(GetWorld()).Social().Initialize();
}
