// Layout files: a screen's node tree, its controllers and its pictures, read from assets/screens/NAME.json.
#pragma once

#include "platform/ui/Node.h"

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

struct Layout {
    std::unique_ptr<Node> root;
    // "Controller.field" to the pictures bound to it (one for a picture field, several for a picture list).
    std::map<std::string, std::vector<PictureRef>> pictures;
    // "Controller.field" to the names of the nodes of a node list, in order. A list field without an entry here
    // takes the children of the node named after the field.
    std::map<std::string, std::vector<std::string>> node_lists;
    // "Controller.field" to the name of the node a node field binds instead of the one named after the field.
    std::map<std::string, std::string> aliases;
};

class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the layout of a screen; pictures are resolved against assets_dir. Throws LayoutError on a bad file.
Layout load_layout(const std::filesystem::path& assets_dir, const std::string& screen);

// Reads a layout from JSON text (tests use small layouts of their own).
Layout parse_layout(const std::string& json_text, const std::filesystem::path& assets_dir);

}
