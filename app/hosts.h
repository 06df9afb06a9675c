/*
 * Declares the program's run modes, which share one signature: each takes the options and the path
 * of the resources.
 */
#pragma once
#include <filesystem>

#include "app/app_options.h"

// Each returns the process exit status.
int RunHeadless(const AppOptions& options, const std::filesystem::path& resources);
int RunWindowed(const AppOptions& options, const std::filesystem::path& resources);
int RunCheck(const AppOptions& options, const std::filesystem::path& resources);
int RunSim(const AppOptions& options, const std::filesystem::path& resources);
