/*
 * Shows and hides the loading screen through the header's FindUI and LoadUI, and holds the log
 * line shared with ShowUI.
 */
#include "ui/ui_root.h"

#include <string>

#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "ui/loading_ui.h"

namespace {
constexpr std::string_view kLoadingUIPath = "UtilityUI/LoadingUI";
}  // namespace

void LogMissingScreen(std::string_view name, std::string_view type) {
  engine::Log("screen \"" + engine::ShortenForMessage(name) +
              "\" not shown: no template at that path, or its " + "root has no " +
              std::string(type));
}

void UIRoot::ShowLoadingUI() {
  LoadingUI* loading = FindUI<LoadingUI>();
  // Loading only after a failed find keeps repeated calls from stacking copies under the root.
  if (loading == nullptr) loading = LoadUI<LoadingUI>(kLoadingUIPath);
  if (loading == nullptr) {
    LogMissingScreen(kLoadingUIPath, LoadingUI::kTypeName);
    return;
  }
  loading->Show();
}

void UIRoot::HideLoadingUI() {
  // Finds without loading, so hiding before the first show does nothing.
  if (LoadingUI* loading = FindUI<LoadingUI>()) loading->Hide();
}

void UIRoot::VisitFields(engine::FieldVisitor& v) {
  v.Field("UICamera", UICamera);
  v.Field("Splash", Splash);
}
