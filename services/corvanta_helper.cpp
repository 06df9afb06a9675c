/*
 * Builds a production attribution configuration from the publisher settings, places the client's
 * named component object in the world, then starts the client.
 */
#include "services/corvanta_helper.h"

#include "engine/scene/world.h"
#include "engine/services/attribution_client.h"
#include "engine/services/service_clients.h"
#include "services/project.h"

void CorvantaHelper::OnStart() {
  // The temporary pointer from Instance() lives until this call returns, so the token reference
  // stays valid throughout InitAttribution.
  InitAttribution(Project::Instance()->CorvantaAbout.AttributionAppToken);
}

void CorvantaHelper::InitAttribution(const std::string& appToken) {
  engine::AttributionConfig config(appToken, engine::AttributionEnvironment::Production, true);
  config.SetLogLevel(engine::AttributionLogLevel::Info);
  config.SetSendInBackground(true);
  engine::World& world = GetWorld();
  engine::SceneObject* host =
      world.CreateObject(std::string(engine::AttributionClient::kObjectName));
  host->AddComponent<engine::AttributionComponent>();
  engine::ServiceClients::Of(world).Attribution().Start(config);
}
