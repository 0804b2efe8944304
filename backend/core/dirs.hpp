#pragma once
// Where application data lives: XDG folders under the author's home.
#include <filesystem>

namespace tessaly::core {

namespace fs = std::filesystem;

fs::path home_dir();
/// $XDG_CONFIG_HOME/tessaly, else ~/.config/tessaly.
fs::path config_dir();
/// $XDG_DATA_HOME/tessaly, else ~/.local/share/tessaly.
fs::path data_dir();
/// ~/Documents/Tessaly: the vault when the settings name none.
fs::path default_vault();

}  // namespace tessaly::core
