// The `node` line of a dump: a node's observable state.
#pragma once

#include "driver/Secrets.h"
#include "platform/ui/Node.h"

#include <nlohmann/json.hpp>

namespace driver {

nlohmann::ordered_json describe_node(platform::Node& node, const Secrets& secrets);

}
