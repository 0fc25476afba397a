// The include graph of the source tree: each file's #include lines, the room each side belongs to, the layer
// table's forbidden edges, and the cycles of a graph of rooms.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace layers {

// A folder with one job: a platform module ("platform/ui"), service, a feature folder, the script driver, the
// drawing the window hosts share, a host, app, the reference service; or the toolkit headers that only the GUI and the HTTP client may name.
struct Room {
    std::string name;
    std::string layer; // platform, service, feature, driver, drawing, host, app, refservice, toolkit
};

// The top folders of the client and the reference service. The feature folders are in their order of use: each
// may reach those before it, and the layer test prints them in this order when they form no cycle.
inline const std::vector<Room> top_folders = {
    { "platform", "platform" },
    { "service", "service" },
    { "frame", "feature" },
    { "numbers", "feature" },
    { "wallet", "feature" },
    { "signin", "feature" },
    { "markets", "feature" },
    { "history", "feature" },
    { "driver", "driver" },
    { "draw", "drawing" },
    { "gui", "host" },
    { "headless", "host" },
    { "web", "host" },
    { "app", "app" },
    { "refservice", "refservice" },
};

inline const Room toolkit { "SDL, ImGui, curl or emscripten", "toolkit" };

struct Rule {
    std::vector<std::string> from;   // layers or rooms the rule is about
    std::vector<std::string> except; // rooms among those that it leaves out
    std::vector<std::string> to;     // layers or rooms they may not reach
    std::string text;
};

inline const std::vector<std::string> client_layers
    = { "platform", "service", "feature", "driver", "drawing", "host", "app" };

// The forbidden edges of the layer table. A feature folder reaching another is left to the cycle check.
inline const std::vector<Rule> rules = {
    { { "platform" }, {}, { "service", "feature", "driver", "drawing", "host", "app" },
        "platform/ reaches no service/, feature folder, script driver, draw/, host or app/" },
    { { "service" }, {}, { "feature", "driver", "drawing", "host", "app" },
        "service/ reaches no feature folder, script driver, draw/, host or app/" },
    { { "feature" }, {}, { "driver", "drawing", "host", "app" },
        "a feature folder reaches no script driver, draw/, host or app/" },
    { { "driver" }, {}, { "drawing", "host", "app" }, "the script driver reaches no draw/, host or app/" },
    { { "drawing" }, {}, { "service", "feature", "driver", "host", "app" },
        "draw/ reaches only platform/: no service/, feature folder, script driver, host or app/" },
    { { "gui", "headless", "web" }, {}, { "gui", "headless", "web" },
        "gui/, headless/ and web/ do not reach each other" },
    { { "platform", "service", "feature", "driver", "drawing", "host", "app", "refservice" },
        { "draw", "gui", "web", "platform/net" }, { "toolkit" },
        "only draw/, gui/, web/ and platform/net name SDL, ImGui, curl or emscripten headers" },
    { client_layers, {}, { "refservice" }, "the client and refservice/ do not reach each other" },
    { { "refservice" }, {}, client_layers, "the client and refservice/ do not reach each other" },
};

struct Include {
    std::string file; // relative to the source tree, with "/"
    int line = 0;
    std::string target;
    bool quoted = false;
};

inline bool is_header(const std::string& file)
{
    return file.ends_with(".h") || file.ends_with(".hpp");
}

// The room of a path relative to the source tree, or nothing outside the client and the reference service.
inline std::optional<Room> room_of_path(const std::string& path)
{
    const auto slash = path.find('/');
    const std::string top = path.substr(0, slash);
    if (top == "platform") {
        if (slash == std::string::npos)
            return std::nullopt;
        const auto next = path.find('/', slash + 1);
        if (next == std::string::npos)
            return std::nullopt; // a file of the folder itself, such as its CMakeLists.txt
        return Room { path.substr(0, next), "platform" };
    }
    for (const Room& room : top_folders) {
        if (room.name == top && slash != std::string::npos)
            return room;
    }
    return std::nullopt;
}

// The room an include reaches: a file of the tree (written from the tree's root, or beside the including file), a
// toolkit header, or nothing for the standard library and the other libraries.
inline std::optional<Room> room_of_include(const std::filesystem::path& root, const Include& include)
{
    if (include.quoted) {
        const auto beside = std::filesystem::path(include.file).parent_path() / include.target;
        if (std::filesystem::exists(root / beside))
            return room_of_path(beside.lexically_normal().generic_string());
    }
    if (auto room = room_of_path(include.target))
        return room;
    static const std::regex toolkit_header(
        R"(^(SDL2/.*|curl/.*|emscripten/.*|emscripten\.h|(.*/)?SDL[^/]*\.h|(.*/)?imgui[^/]*\.h)$)");
    if (std::regex_match(include.target, toolkit_header))
        return toolkit;
    return std::nullopt;
}

inline bool names(const std::vector<std::string>& list, const Room& room)
{
    return std::ranges::find(list, room.name) != list.end() || std::ranges::find(list, room.layer) != list.end();
}

// The rule an edge from one room to another breaks, or null.
inline const Rule* broken_rule(const Room& from, const Room& to)
{
    for (const Rule& rule : rules) {
        if (names(rule.from, from) && std::ranges::find(rule.except, from.name) == rule.except.end()
            && names(rule.to, to))
            return &rule;
    }
    return nullptr;
}

// Every #include line of a file.
inline std::vector<Include> includes_of(const std::filesystem::path& root, const std::string& file)
{
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<Include> found;
    std::ifstream in(root / file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (std::regex_search(text, match, directive))
            found.push_back({ file, line, match[2].str(), match[1].str() == "\"" });
    }
    return found;
}

// Every #include of the client's and the reference service's sources, in path order.
inline std::vector<Include> includes_of_tree(const std::filesystem::path& root)
{
    std::vector<std::string> files;
    for (const Room& room : top_folders) {
        if (!std::filesystem::is_directory(root / room.name))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / room.name)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".hpp" || extension == ".cpp"))
                files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        }
    }
    std::ranges::sort(files);
    std::vector<Include> all;
    for (const std::string& file : files) {
        auto found = includes_of(root, file);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

// An include from a room of the tree to another room, or to a toolkit header.
struct Edge {
    Include include;
    Room from;
    Room to;
};

inline std::vector<Edge> edges_of_tree(const std::filesystem::path& root)
{
    std::vector<Edge> edges;
    for (const Include& include : includes_of_tree(root)) {
        const auto from = room_of_path(include.file);
        const auto to = room_of_include(root, include);
        if (from && to && from->name != to->name)
            edges.push_back({ include, *from, *to });
    }
    return edges;
}

using Graph = std::map<std::string, std::set<std::string>>;

// A cycle of the graph as the rooms along it, the first one repeated at the end; empty when there is none.
inline std::vector<std::string> find_cycle(const Graph& graph)
{
    enum class Mark { open, done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    auto visit = [&](auto& self, const std::string& room) -> bool {
        marks[room] = Mark::open;
        path.push_back(room);
        if (auto edges = graph.find(room); edges != graph.end()) {
            for (const std::string& next : edges->second) {
                auto mark = marks.find(next);
                if (mark != marks.end() && mark->second == Mark::open) {
                    cycle.assign(std::ranges::find(path, next), path.end());
                    cycle.push_back(next);
                    return true;
                }
                if (mark == marks.end() && self(self, next))
                    return true;
            }
        }
        path.pop_back();
        marks[room] = Mark::done;
        return false;
    };
    for (const auto& [room, edges] : graph) {
        if (!marks.contains(room) && visit(visit, room))
            return cycle;
    }
    return {};
}

// The rooms in an order in which each comes after those it reaches, taking them in the order given where the graph
// leaves a choice. Rooms on a cycle are left out.
inline std::vector<std::string> order_of_use(const Graph& graph, const std::vector<std::string>& rooms)
{
    std::vector<std::string> order;
    auto placed = [&](const std::string& room) { return std::ranges::find(order, room) != order.end(); };
    auto ready = [&](const std::string& room) {
        const auto edges = graph.find(room);
        return edges == graph.end() || std::ranges::all_of(edges->second, [&](const std::string& used) {
            return placed(used) || std::ranges::find(rooms, used) == rooms.end();
        });
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (const std::string& room : rooms) {
            if (!placed(room) && ready(room)) {
                order.push_back(room);
                grew = true;
                break;
            }
        }
    }
    return order;
}

}
