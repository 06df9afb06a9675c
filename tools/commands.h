#pragma once
// The tool subcommands of the morrowseed executable. Each returns the process exit status.
#include <filesystem>

#include "app/app_options.h"

// morrowseed check: validates every resource the game can reach (see docs/architecture.md).
int RunCheck(const AppOptions& options, const std::filesystem::path& resources);
// morrowseed sim: plays levels headless with a chosen player and prints the curve.
int RunSim(const AppOptions& options, const std::filesystem::path& resources);
// morrowseed daily: the day's level (cells, look, candidate) and its proof.
int RunDaily(const AppOptions& options, const std::filesystem::path& resources);
