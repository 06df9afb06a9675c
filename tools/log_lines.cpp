/*
 * Recognises a line by its opening text alone, so whatever follows one of the fixed prefixes makes
 * no difference to the answer.
 */
#include "tools/log_lines.h"

#include "services/analytics_helper.h"

bool IsGameDebugLine(std::string_view line) {
  for (std::string_view prefix : {std::string_view("开始进入游戏"), std::string_view("游戏开始："),
                                  std::string_view("游戏胜利"), std::string_view("游戏失败"),
                                  std::string_view("奖励："), AnalyticsHelper::kInitLogLine}) {
    if (line.starts_with(prefix)) return true;
  }
  return false;
}
