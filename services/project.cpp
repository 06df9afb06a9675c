/*
 * Loads the publisher settings from a JSON resource into a Project and supplies an empty one when
 * that fails. Instance() asks the resource system for the asset; LoadAsset reads the text and
 * FromText parses it, handing each top-level group to a reader function. The readers share one
 * error list, so a bad member costs only its own value while the rest still loads. Only a missing
 * resource, unparsable text or a root that is not an object rejects the whole file.
 */
#include "services/project.h"

#include <set>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"

namespace {

using Json = nlohmann::ordered_json;

// Reads one group, member by member. Messages name the place and the JSON type found,
// never a value: the settings hold secrets.
class GroupReader {
 public:
  // A null group is allowed: every read then leaves its default and nothing is reported. The error
  // list is held by reference and must outlive the reader.
  GroupReader(const Json* group, std::string pointer, std::vector<std::string>& errors)
      : group_(group), pointer_(std::move(pointer)), errors_(errors) {}

  void Text(const char* key, std::string& out) {
    if (const Json* v = Find(key, "a string", &Json::is_string)) out = v->get<std::string>();
  }
  void Flag(const char* key, bool& out) {
    if (const Json* v = Find(key, "a boolean", &Json::is_boolean)) out = v->get<bool>();
  }
  // All or nothing: the strings are collected aside and moved out only once every element has
  // passed. With ["a", 3] under LiveAppLinks, the error names /Setting/LiveAppLinks/1 and the
  // earlier list stays untouched.
  void TextList(const char* key, std::vector<std::string>& out) {
    const Json* v = Find(key, "an array of strings", &Json::is_array);
    if (v == nullptr) return;
    std::vector<std::string> values;
    for (size_t i = 0; i < v->size(); ++i) {
      if (!(*v)[i].is_string()) {
        Fail(pointer_ + "/" + key + "/" + std::to_string(i),
             std::string("expected a string, found ") + (*v)[i].type_name());
        return;
      }
      values.push_back((*v)[i].get<std::string>());
    }
    out = std::move(values);
  }
  // Keys that no member read.
  void ReportUnknownKeys() {
    if (group_ == nullptr) return;
    for (auto it = group_->begin(); it != group_->end(); ++it) {
      if (!seen_.count(it.key())) {
        // The key comes from the file and may itself contain a slash, which would otherwise read
        // as another level of the pointer.
        Fail(pointer_ + "/" + engine::JsonPointerEscape(it.key()), "unknown key");
      }
    }
  }

 private:
  // Returns the member if it is present and passes the given type test, otherwise null. An absent
  // key is silent, a wrong type is reported. The pointer leads into the parsed document, so it is
  // good only while that document lives.
  const Json* Find(const char* key, const char* expected, bool (Json::*is_type)() const noexcept) {
    // Recorded before any check, so that a key with a wrong type is reported once for its type and
    // not again as unknown.
    seen_.insert(key);
    if (group_ == nullptr) return nullptr;
    const auto found = group_->find(key);
    if (found == group_->end()) return nullptr;  // absent: the default stays
    if (!((*found).*is_type)()) {
      Fail(pointer_ + "/" + key,
           std::string("expected ") + expected + ", found " + found->type_name());
      return nullptr;
    }
    return &*found;
  }
  void Fail(const std::string& pointer, const std::string& what) {
    errors_.push_back(pointer + ": " + what);
  }

  const Json* group_;
  std::string pointer_;
  std::vector<std::string>& errors_;
  std::set<std::string, std::less<>> seen_;
};

// A missing group and one of the wrong type both give null, so the defaults stay; only the wrong
// type adds an error.
const Json* GroupOf(const Json& root, const char* key, std::vector<std::string>& errors) {
  const auto found = root.find(key);
  if (found == root.end()) return nullptr;
  if (!found->is_object()) {
    errors.push_back(std::string("/") + key + ": expected an object, found " + found->type_name());
    return nullptr;
  }
  return &*found;
}

void ReadSetting(const Json* group, ::Setting& s, std::vector<std::string>& errors) {
  GroupReader r(group, "/Setting", errors);
  r.Text("GameName", s.GameName);
  r.Text("PackageName", s.PackageName);
  r.Text("SocialAppId", s.SocialAppId);
  r.Text("DeepLinkLiveKey", s.DeepLinkLiveKey);
  r.TextList("LiveAppLinks", s.LiveAppLinks);
  r.Text("MediationBannerAd", s.MediationBannerAd);
  r.Text("MediationBigBannerAd", s.MediationBigBannerAd);
  r.Text("MediationInterstitialAd", s.MediationInterstitialAd);
  r.Text("MediationRewardedVideoAd", s.MediationRewardedVideoAd);
  r.Text("AdNetworkAppId", s.AdNetworkAppId);
  r.Text("VideoAdsGameId", s.VideoAdsGameId);
  r.Text("AnalyticsGameKey", s.AnalyticsGameKey);
  r.Text("AnalyticsSecretKey", s.AnalyticsSecretKey);
  // Must come after the last read: a key not asked for by then counts as unknown. A new setting
  // therefore needs its own read above, or its key is reported and its value ignored.
  r.ReportUnknownKeys();
}

void ReadNetworkKeys(const Json* group, ::MediatedNetworkKeys& k,
                     std::vector<std::string>& errors) {
  GroupReader r(group, "/MediatedNetworkKeys", errors);
  r.Text("NetworkA_sdk_key", k.NetworkA_sdk_key);
  r.Text("NetworkB_app_id", k.NetworkB_app_id);
  r.Text("NetworkC_appId", k.NetworkC_appId);
  r.Text("NetworkC_appKey", k.NetworkC_appKey);
  r.ReportUnknownKeys();
}

void ReadCorvantaAbout(const Json* group, ::CorvantaAbout& c, std::vector<std::string>& errors) {
  GroupReader r(group, "/CorvantaAbout", errors);
  r.Text("AttributionAppToken", c.AttributionAppToken);
  r.Flag("QualityServiceEnabled", c.QualityServiceEnabled);
  r.Text("MediationSdkKey", c.MediationSdkKey);
  r.Flag("ConsentFlowEnabled", c.ConsentFlowEnabled);
  r.Text("ConsentFlowPrivacyPolicyUrl", c.ConsentFlowPrivacyPolicyUrl);
  r.Text("ConsentFlowTermsOfServiceUrl", c.ConsentFlowTermsOfServiceUrl);
  r.Text("InterstitialAdUnitId", c.InterstitialAdUnitId);
  r.Text("RewardedAdUnitId", c.RewardedAdUnitId);
  r.Text("RewardedInterstitialAdUnitId", c.RewardedInterstitialAdUnitId);
  r.Text("BannerAdUnitId", c.BannerAdUnitId);
  r.Text("MRecAdUnitId", c.MRecAdUnitId);
  r.ReportUnknownKeys();
}

// The values used when the settings cannot be loaded: all empty.
struct EmptyProject {
  // One shared, read-only object, so handing it out copies only the pointer.
  std::shared_ptr<const Project> value = std::make_shared<const Project>();
};

}  // namespace

// Returns null only when nothing can be read from the text; errors inside the groups are logged
// and the project is still returned.
std::shared_ptr<Project> Project::FromText(std::string_view text, const std::string& sourceName) {
  const auto parsed = engine::ParseJson(text, sourceName);
  if (!parsed) {
    engine::Log(parsed.error().Message() + " (publisher settings not loaded; every value empty)");
    return nullptr;
  }
  const Json& root = parsed.value();
  if (!root.is_object()) {
    engine::Log(sourceName + ": /: expected an object, found " + root.type_name() +
                " (publisher settings not loaded; every value empty)");
    return nullptr;
  }
  auto project = std::make_shared<Project>();
  std::vector<std::string> errors;
  // GroupOf runs before the reader's body, so an error about the group itself comes ahead of later
  // ones. The order matters because only the first error is logged in full.
  ReadSetting(GroupOf(root, "Setting", errors), project->Setting, errors);
  ReadNetworkKeys(GroupOf(root, "MediatedNetworkKeys", errors), project->MediatedNetworkKeys,
                  errors);
  ReadCorvantaAbout(GroupOf(root, "CorvantaAbout", errors), project->CorvantaAbout, errors);
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (it.key() != "Setting" && it.key() != "MediatedNetworkKeys" && it.key() != "CorvantaAbout") {
      errors.push_back("/" + engine::JsonPointerEscape(it.key()) + ": unknown key");
    }
  }
  if (!errors.empty()) {
    std::string line = sourceName + ": " + errors.front();
    // With three errors the line shows the first and adds "(and 2 more)".
    if (errors.size() > 1) line += " (and " + std::to_string(errors.size() - 1) + " more)";
    engine::Log(line + "; those settings keep their defaults");
  }
  return project;
}

std::shared_ptr<Project> Project::LoadAsset(engine::Resources& resources, const std::string& path) {
  const std::string source = path + ".json";
  const auto text = resources.ReadText(path, {".json"});
  if (!text) {
    engine::Log(source + ": the publisher settings are missing (resource \"" + path +
                "\"); every value empty, the save key is \"_SAVE_DATA\"");
    return nullptr;
  }
  auto project = FromText(*text, source);
  // Set here because FromText knows only the source name used in messages; a project built
  // straight from text does not get a path from it.
  if (project) project->_resourcePath = path;
  return project;
}

// A failed load yields the world's empty project instead of null, which is why
// CorvantaHelper::OnStart can dereference the result without a check.
std::shared_ptr<const Project> Project::Instance() {
  engine::World& world = engine::World::Current();
  std::shared_ptr<const Project> loaded = engine::Resources::Of(world).Load<Project>(kResourcePath);
  if (loaded) return loaded;
  return world.State<EmptyProject>().value;
}
