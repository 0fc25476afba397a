// Reading layout files.
#include "platform/ui/Layout.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform {

using nlohmann::json;

namespace {

// The array under a key, or an empty one.
const json& list_at(const json& object, const char* key)
{
    // Static, as the function returns a reference that must outlive the call. A missing key and a
    // value that is not an array both end here, so callers loop zero times.
    static const json empty = json::array();
    auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

// Turns parsed JSON into nodes for one parse_layout call. document() builds the root through
// node(), which recurses into children and includes, and then collects the bindings into the
// Layout. Included documents go through the same Reader, so their pictures, lists and aliases land
// in the same maps. A LayoutError thrown at any depth ends the whole read.
struct Reader {
    std::filesystem::path assets_dir;
    std::map<std::string, PictureRef> cache;
    Layout* layout = nullptr;
    int include_depth = 0;

    PictureRef picture(const std::string& relative)
    {
        // This first store keeps its pictures alive for the length of one read; the weak one below
        // spans reads without keeping a picture alive.
        auto it = cache.find(relative);
        if (it != cache.end())
            return it->second;
        // A picture still held by a screen that is going (the lobby loaded again, say) is shared, not decoded twice.
        static std::map<std::filesystem::path, std::weak_ptr<const Picture>> held;
        std::filesystem::path file = assets_dir / relative;
        // A file not met before gets an empty entry here, and an expired one is still in the map;
        // lock() gives null for both, so both are opened.
        PictureRef loaded = held[file].lock();
        if (!loaded) {
            // Named by its place in the assets, so that dumps read the same wherever the client is installed.
            // Decoded only when first drawn, so that a headless run and panels never opened cost no pixels.
            loaded = open_picture_file(file, relative);
            if (!loaded)
                throw LayoutError("cannot read picture \"" + relative + "\"");
            held[file] = loaded;
        }
        cache.emplace(relative, loaded);
        return loaded;
    }

    static NodeKind kind(const std::string& text)
    {
        static const std::map<std::string, NodeKind> kinds {
            { "panel", NodeKind::panel },
            { "label", NodeKind::label },
            { "label-plain", NodeKind::label_plain },
            { "input", NodeKind::input },
            { "button", NodeKind::button },
            { "toggle", NodeKind::toggle },
            { "image", NodeKind::image },
            { "list", NodeKind::list },
            { "template", NodeKind::item_template },
        };
        auto it = kinds.find(text);
        if (it == kinds.end())
            throw LayoutError("unknown node kind \"" + text + "\"");
        return it->second;
    }

    static Color color(const json& value)
    {
        // [1, 0.5, 0] gets alpha 1, while [1, 0.5, 0, 0.25] keeps its own. Shorter arrays fall
        // through to the error, and entries past the fourth are ignored.
        if (value.is_array() && value.size() >= 3) {
            return Color { value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                value.size() > 3 ? value[3].get<float>() : 1.0f };
        }
        if (value.is_string()) {
            if (auto parsed = parse_html_color(value.get<std::string>()))
                return *parsed;
        }
        throw LayoutError("bad colour " + value.dump());
    }

    static Vec2 vec2(const json& value)
    {
        if (!value.is_array() || value.size() != 2)
            throw LayoutError("expected [x, y], got " + value.dump());
        return Vec2 { value[0].get<float>(), value[1].get<float>() };
    }

    static Vec2 anchor(const json& value)
    {
        // Anything but a string is read as [x, y], so a layout can use a point outside the nine
        // named below. In y, "top" is 0 and "bottom" is 1.
        if (!value.is_string())
            return vec2(value);
        static const std::map<std::string, Vec2> named {
            { "top-left", { 0, 0 } },
            { "top", { 0.5f, 0 } },
            { "top-right", { 1, 0 } },
            { "left", { 0, 0.5f } },
            { "center", { 0.5f, 0.5f } },
            { "right", { 1, 0.5f } },
            { "bottom-left", { 0, 1 } },
            { "bottom", { 0.5f, 1 } },
            { "bottom-right", { 1, 1 } },
        };
        auto it = named.find(value.get<std::string>());
        if (it == named.end())
            throw LayoutError("unknown anchor " + value.dump());
        return it->second;
    }

    static OpBinding operation(const json& value)
    {
        // A plain string is an operation without an argument. An object must have "op": at()
        // throws when it is missing.
        std::string qualified = value.is_string() ? value.get<std::string>() : value.at("op").get<std::string>();
        auto dot = qualified.find('.');
        if (dot == std::string::npos)
            throw LayoutError("operation \"" + qualified + "\" is not Controller.Operation");
        // Splits at the first dot: "Depostie.RequestDeposite" gives controller "Depostie" and
        // operation "RequestDeposite". qualified() joins them back to the same text, which
        // BusyControls compares.
        OpBinding binding { qualified.substr(0, dot), qualified.substr(dot + 1), {} };
        if (value.is_object()) {
            // A binding takes one argument at most: "number" wins over "text", and "text" over
            // "node". With none of them the kind stays none.
            if (value.contains("number"))
                binding.argument = { OpArgument::Kind::number, value["number"].get<double>(), {}, {} };
            else if (value.contains("text"))
                binding.argument = { OpArgument::Kind::text, 0, value["text"].get<std::string>(), {} };
            else if (value.contains("node"))
                binding.argument = { OpArgument::Kind::node, 0, {}, value["node"].get<std::string>() };
        }
        return binding;
    }

    // The top-level blocks of a layout document: its root node, its pictures, its node lists and its aliases.
    std::unique_ptr<Node> document(const json& doc)
    {
        // The root comes first, so included files have filled the maps before this document's own
        // blocks are read. For a field named in both, pictures are appended after the included
        // ones, while a list or alias replaces the included one.
        auto root = node(doc.at("root"));
        auto pictures_it = doc.find("pictures");
        if (pictures_it != doc.end()) {
            for (auto& [field, value] : pictures_it->items()) {
                auto& pictures = layout->pictures[field];
                if (value.is_array()) {
                    for (auto& one : value)
                        pictures.push_back(picture(one.get<std::string>()));
                } else {
                    pictures.push_back(picture(value.get<std::string>()));
                }
            }
        }
        auto lists_it = doc.find("lists");
        if (lists_it != doc.end()) {
            for (auto& [field, names] : lists_it->items())
                layout->node_lists[field] = names.get<std::vector<std::string>>();
        }
        auto aliases_it = doc.find("aliases");
        if (aliases_it != doc.end()) {
            for (auto& [field, name] : aliases_it->items())
                layout->aliases[field] = name.get<std::string>();
        }
        return root;
    }

    // {"include": "lobby/home.json"}: a part of a screen kept in a file of its own, a layout document itself.
    std::unique_ptr<Node> included(const std::string& relative)
    {
        // Counts nesting, not the number of includes, as it drops again once a file is done. The
        // ninth level throws, which also stops a file that includes itself.
        if (++include_depth > 8)
            throw LayoutError("includes nest too deep at \"" + relative + "\"");
        std::ifstream in(assets_dir / "screens" / relative);
        if (!in)
            throw LayoutError("cannot read included layout \"" + relative + "\"");
        std::stringstream text;
        text << in.rdbuf();
        json doc;
        try {
            doc = json::parse(text.str());
        } catch (const json::exception& e) {
            // Converted here so that the message names the included file. A value of the wrong
            // type inside it surfaces only in parse_layout, as "bad layout".
            throw LayoutError("included layout \"" + relative + "\" is not JSON: " + e.what());
        }
        auto root = document(doc);
        --include_depth;
        return root;
    }

    std::unique_ptr<Node> node(const json& value)
    {
        // An include stands for the whole object: keys beside it, such as "name" or "pos", are not
        // read.
        if (value.contains("include"))
            return included(value["include"].get<std::string>());
        // An object without these two keys is a nameless panel. Below, a missing key tested with
        // contains() leaves the node's own default, and one read with value() takes the default
        // given there.
        auto node = std::make_unique<Node>(kind(value.value("kind", "panel")), value.value("name", ""));
        if (value.contains("active"))
            node->set_active(value["active"].get<bool>());
        if (value.contains("text"))
            node->set_text(value["text"].get<std::string>());
        if (value.contains("color"))
            node->color = color(value["color"]);
        if (value.contains("picture"))
            node->set_picture(picture(value["picture"].get<std::string>()));
        if (value.contains("pos"))
            node->position = vec2(value["pos"]);
        if (value.contains("size"))
            node->size = vec2(value["size"]);
        if (value.contains("anchor"))
            node->anchor = anchor(value["anchor"]);
        node->rotation = value.value("rotation", 0.0f);
        node->set_interactable(value.value("interactable", true));
        node->set_on(value.value("on", false));
        node->integer_only = value.value("integer_only", false);
        Style& style = node->style;
        // Passing the present value as the default keeps Style's own initialisers in force: 15 for
        // the font size, "left" for the alignment, 8 for the spacing.
        style.font_size = value.value("font_size", style.font_size);
        style.bold = value.value("bold", false);
        style.align = value.value("align", style.align);
        if (value.contains("background"))
            style.background = color(value["background"]);
        if (value.contains("border"))
            style.border = color(value["border"]);
        style.radius = value.value("radius", 0.0f);
        style.role = value.value("role", "");
        style.placeholder = value.value("placeholder", "");
        style.secret = value.value("secret", false);
        style.decimal = value.value("decimal", false);
        style.scroll = value.value("scroll", false);
        // Zero or a negative count becomes one column.
        style.columns = std::max(1, value.value("columns", 1));
        style.spacing = value.value("spacing", style.spacing);
        style.main = value.value("main", false);
        // A negative limit becomes 0, which means no limit.
        style.max_length = std::max(0, value.value("max_length", 0));
        style.fit = value.value("fit", false);
        for (auto& op : list_at(value, "ops"))
            node->operations.push_back(operation(op));
        for (auto& controller : list_at(value, "controllers"))
            node->hosted_controllers.push_back(controller.get<std::string>());
        // File order becomes child order, and with it each child's index. The this-> is needed
        // because the local variable hides the method of the same name.
        for (auto& child : list_at(value, "children"))
            node->add_child(this->node(child));
        return node;
    }
};

}

Layout parse_layout(const std::string& json_text, const std::filesystem::path& assets_dir)
{
    json document;
    try {
        document = json::parse(json_text);
    } catch (const json::exception& e) {
        throw LayoutError(std::string("layout is not JSON: ") + e.what());
    }
    Layout layout;
    Reader reader { assets_dir, {}, &layout, 0 };
    try {
        // A missing "root" or a value of the wrong type throws a json exception, turned into a
        // LayoutError below. A LayoutError from the Reader is not a json exception and passes with
        // its message unchanged.
        layout.root = reader.document(document);
    } catch (const json::exception& e) {
        throw LayoutError(std::string("bad layout: ") + e.what());
    }
    return layout;
}

Layout load_layout(const std::filesystem::path& assets_dir, const std::string& screen)
{
    std::filesystem::path file = assets_dir / "screens" / (screen + ".json");
    std::ifstream in(file);
    if (!in)
        throw LayoutError("no layout for screen \"" + screen + "\" (" + file.filename().string() + ")");
    std::stringstream text;
    text << in.rdbuf();
    try {
        // Errors get the screen's name in front: a bad anchor in a screen called lobby reads:
        // screen "lobby": unknown anchor "middle".
        return parse_layout(text.str(), assets_dir);
    } catch (const LayoutError& e) {
        throw LayoutError("screen \"" + screen + "\": " + e.what());
    }
}

}
