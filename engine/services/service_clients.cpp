/*
 * Keeps one file and one current client for each service. The files are made once and handed to
 * every default client built later, so the data folder survives a swap of clients.
 */
#include "engine/services/service_clients.h"

#include "engine/scene/world.h"
#include "engine/services/json_lines_clients.h"

namespace engine {

ServiceClients::ServiceClients()
    : analytics_file_(std::make_shared<JsonLinesFile>("analytics.jsonl")),
      social_file_(std::make_shared<JsonLinesFile>("social.jsonl")),
      attribution_file_(std::make_shared<JsonLinesFile>("attribution.jsonl")) {
  // Must follow the creation of the files: null makes each setter wrap its file in a default
  // client.
  SetAnalytics(nullptr);
  SetSocial(nullptr);
  SetAttribution(nullptr);
}

ServiceClients& ServiceClients::Of(World& world) {
  return world.State<ServiceClients>();
}

void ServiceClients::SetAnalytics(std::shared_ptr<AnalyticsClient> client) {
  // Releases the previous client, so a reference taken earlier from Analytics() must not be kept
  // across this call.
  analytics_ =
      client ? std::move(client) : std::make_shared<JsonLinesAnalyticsClient>(analytics_file_);
}

void ServiceClients::SetSocial(std::shared_ptr<SocialClient> client) {
  social_ = client ? std::move(client) : std::make_shared<JsonLinesSocialClient>(social_file_);
}

void ServiceClients::SetAttribution(std::shared_ptr<AttributionClient> client) {
  attribution_ =
      client ? std::move(client) : std::make_shared<JsonLinesAttributionClient>(attribution_file_);
}

void ServiceClients::SetDataDir(const std::filesystem::path& folder) {
  analytics_file_->SetFolder(folder);
  social_file_->SetFolder(folder);
  attribution_file_->SetFolder(folder);
}

}  // namespace engine
