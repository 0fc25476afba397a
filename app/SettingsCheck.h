// The start-up check of the settings: what is missing or wrong, said so that a player can mend it.
#pragma once

#include <string>
#include <vector>

namespace app {

struct Config;

// One sentence per setting that has no value or cannot be used, naming the setting and what is wrong.
std::vector<std::string> check_settings(const Config& config);

}
