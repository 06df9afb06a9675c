#pragma once
// The three outside service clients of the running world. The host sets the data folder
// in which the default clients record their calls; tests install fakes.

#include <filesystem>
#include <memory>

#include "engine/services/analytics_client.h"
#include "engine/services/attribution_client.h"
#include "engine/services/json_lines_file.h"
#include "engine/services/social_client.h"

namespace engine {

class World;

class ServiceClients {
 public:
  ServiceClients();
  static ServiceClients& Of(World& world);

  // Never null: the installed client, else the default one.
  AnalyticsClient& Analytics() { return *analytics_; }
  SocialClient& Social() { return *social_; }
  AttributionClient& Attribution() { return *attribution_; }

  // nullptr puts the default client back.
  void SetAnalytics(std::shared_ptr<AnalyticsClient> client);
  void SetSocial(std::shared_ptr<SocialClient> client);
  void SetAttribution(std::shared_ptr<AttributionClient> client);

  // Where the default clients append their calls: analytics.jsonl, social.jsonl and
  // attribution.jsonl in `folder`. Unset (or empty), the calls go nowhere.
  void SetDataDir(const std::filesystem::path& folder);

 private:
  std::shared_ptr<JsonLinesFile> analytics_file_;
  std::shared_ptr<JsonLinesFile> social_file_;
  std::shared_ptr<JsonLinesFile> attribution_file_;
  std::shared_ptr<AnalyticsClient> analytics_;
  std::shared_ptr<SocialClient> social_;
  std::shared_ptr<AttributionClient> attribution_;
};

}  // namespace engine
