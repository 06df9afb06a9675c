#include "services/social_helper.h"

#include "engine/services/service_clients.h"

void SocialHelper::OnCreate() {
  MonoSingleton<SocialHelper>::OnCreate();
  // Also on a duplicate that the step above has just destroyed (its memory lives until the
  // end of the frame): the creation work runs on every instance, registered or not.
  // No callbacks and no application identity: the settings' SocialAppId is not read.
  engine::ServiceClients::Of(GetWorld()).Social().Initialize();
}
