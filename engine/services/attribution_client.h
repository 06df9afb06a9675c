#pragma once
// The install-attribution client as the game sees it: configured, started once, nothing
// read back. The app token is a secret: it never reaches a log line, and the default client
// records only a masked form of it (MaskSecret).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace engine {

enum class AttributionEnvironment : int32_t { Sandbox = 0, Production = 1 };
enum class AttributionLogLevel : int32_t {
  Verbose = 0,
  Debug = 1,
  Info = 2,
  Warn = 3,
  Error = 4,
  Assert = 5,
  Suppress = 6,
};

std::string Name(AttributionEnvironment value);
std::string Name(AttributionLogLevel value);

// The client's configuration. Made from the token, the environment and whether the log
// level may be set to Suppress; the rest is set afterwards.
class AttributionConfig {
 public:
  AttributionConfig(std::string appToken, AttributionEnvironment environment,
                    bool allowSuppressLogLevel)
      : app_token_(std::move(appToken)),
        environment_(environment),
        allow_suppress_log_level_(allowSuppressLogLevel) {}

  const std::string& AppToken() const { return app_token_; }
  AttributionEnvironment Environment() const { return environment_; }
  bool AllowSuppressLogLevel() const { return allow_suppress_log_level_; }

  AttributionLogLevel LogLevel() const { return log_level_; }
  void SetLogLevel(AttributionLogLevel level) { log_level_ = level; }
  bool SendInBackground() const { return send_in_background_; }
  void SetSendInBackground(bool send) { send_in_background_ = send; }

 private:
  std::string app_token_;
  AttributionEnvironment environment_ = AttributionEnvironment::Sandbox;
  bool allow_suppress_log_level_ = false;
  AttributionLogLevel log_level_ = AttributionLogLevel::Info;
  bool send_in_background_ = false;
};

class AttributionClient {
 public:
  // The name of the scene object that carries the client's component.
  static constexpr std::string_view kObjectName = "AttributionClient";

  virtual ~AttributionClient() = default;
  virtual void Start(const AttributionConfig& config) = 0;
};

// The client's presence in the scene: the client works through this component, which
// lives for the whole process.
class AttributionComponent final : public Component {
  MS_COMPONENT(AttributionComponent)

 protected:
  void OnCreate() override;
};

// A secret shown safely: the first two characters and "…" for a value of 8 or more
// ASCII characters, "…" alone for any other non-empty value, "" for "".
std::string MaskSecret(std::string_view secret);

}  // namespace engine
