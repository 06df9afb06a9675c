#pragma once
#include <filesystem>

namespace engine {

// The user's data folder for the game: $XDG_DATA_HOME/morrowseed when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/morrowseed, else "morrowseed-data" in the
// current folder. Not created here.
std::filesystem::path DefaultDataDir();

}  // namespace engine
