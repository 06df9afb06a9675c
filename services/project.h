#pragma once
// The publisher settings: per game, its name and the identifiers and keys of the outside
// services it is built with. Authored data at the resource path "Project" (Project.json).
// Several values are secrets: no value of this record is ever logged or printed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Resources;
}

// The game and its service identifiers.
struct Setting {
  std::string GameName;  // the save key is GameName + "_SAVE_DATA"
  std::string PackageName;
  std::string SocialAppId;
  std::string DeepLinkLiveKey;
  std::vector<std::string> LiveAppLinks;
  std::string MediationBannerAd;
  std::string MediationBigBannerAd;
  std::string MediationInterstitialAd;
  std::string MediationRewardedVideoAd;
  std::string AdNetworkAppId;
  std::string VideoAdsGameId;
  std::string AnalyticsGameKey;
  std::string AnalyticsSecretKey;
};

// Keys of the three ad networks served through the mediation.
struct MediatedNetworkKeys {
  std::string NetworkA_sdk_key;
  std::string NetworkB_app_id;
  std::string NetworkC_appId;
  std::string NetworkC_appKey;
};

// The publisher's own service settings.
struct CorvantaAbout {
  std::string AttributionAppToken;
  bool QualityServiceEnabled = false;
  std::string MediationSdkKey;
  bool ConsentFlowEnabled = false;
  std::string ConsentFlowPrivacyPolicyUrl;
  std::string ConsentFlowTermsOfServiceUrl;
  std::string InterstitialAdUnitId;
  std::string RewardedAdUnitId;
  std::string RewardedInterstitialAdUnitId;
  std::string BannerAdUnitId;
  std::string MRecAdUnitId;
};

// The three groups as one value (used by no operation of the game).
struct ProjectSaveStruct {
  ::Setting Setting;
  ::MediatedNetworkKeys MediatedNetworkKeys;
  ::CorvantaAbout CorvantaAbout;
};

// The ad SDK in use (used by no operation of the game).
enum class ADSdkDef : int32_t { None = 0, Mediation = 1 };

class Project {
 public:
  static constexpr std::string_view kAssetKind = "settings";
  static constexpr std::string_view kResourcePath = "Project";

  ::Setting Setting;
  ::MediatedNetworkKeys MediatedNetworkKeys;
  ::CorvantaAbout CorvantaAbout;

  // The settings at "Project", asked of the current world's resource loader at every call
  // (which caches the loaded object). Never null: when the resource is missing or not
  // JSON, one log line says so and every value is empty.
  static std::shared_ptr<const Project> Instance();

  // Resource loading: nullptr (after one log line) when the file is missing or not JSON.
  // A member of the wrong type or an unknown key is logged in the same one line (file and
  // JSON pointer, never a value); that member keeps its default, the rest is kept.
  static std::shared_ptr<Project> LoadAsset(engine::Resources& resources, const std::string& path);
  static std::shared_ptr<Project> FromText(std::string_view text, const std::string& sourceName);

  const std::string& ResourcePath() const { return _resourcePath; }

 private:
  std::string _resourcePath;
};
