#pragma once
#include <filesystem>

#include "app/app_options.h"

// The ways the executable plays the game. Each returns the process exit status.
int RunHeadless(const AppOptions& options, const std::filesystem::path& resources);
int RunWindowed(const AppOptions& options, const std::filesystem::path& resources);
