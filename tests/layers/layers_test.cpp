// The layers as the includes draw them: no #include of the client or the reference service crosses a forbidden
// edge, the feature folders form no cycle, and each platform module links exactly the modules its files include.
#include "Includes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two tests try the rule table and the cycle search on literal cases, and three apply the same
// functions to the real sources, so a fault in the checker shows apart from a fault in the tree.
// The tests on the sources each collect the edges afresh from this root, sort them by the layers
// of their two rooms, and then look for forbidden edges, for cycles, or for a mismatch with the
// declared links. The tests share no mutable state, so their order does not matter.
const std::filesystem::path tree = MATKA_SOURCE_DIR;

// The separator goes in only once the text has something in it, so "a" and "b" with ", " give "a,
// b", and an empty list gives an empty text.
std::string joined(const std::vector<std::string>& rooms, const char* separator)
{
    std::string text;
    for (const std::string& room : rooms)
        text += (text.empty() ? "" : separator) + room;
    return text;
}

// The path stays relative to the source tree, as edges_of_tree records it.
std::string where(const layers::Include& include)
{
    return include.file + ":" + std::to_string(include.line);
}

struct EdgeCase {
    const char* file;
    const char* target;
    bool quoted;
    const char* rule; // the start of the broken rule's text, or "" for none
};

TEST(LayerRules, CatchEveryForbiddenEdge)
{
    const EdgeCase cases[] = {
        { "platform/ui/Node.cpp", "service/Service.h", true, "platform/ reaches" },
        { "platform/log/Log.cpp", "markets/MarketGet.h", true, "platform/ reaches" },
        { "platform/ui/Node.cpp", "app/Flags.h", true, "platform/ reaches" },
        { "platform/runtime/Routine.cpp", "driver/Driver.h", true, "platform/ reaches" },
        { "platform/ui/ScreenHost.cpp", "platform/app/Application.h", true, "" },
        { "service/Service.cpp", "signin/Login.h", true, "service/ reaches" },
        { "service/Service.cpp", "platform/net/Http.h", true, "" },
        { "markets/MarketGet.cpp", "gui/Renderer.h", true, "a feature folder reaches" },
        { "markets/MarketGet.cpp", "driver/Driver.h", true, "a feature folder reaches" },
        { "wallet/Wallet.cpp", "app/Flags.h", true, "a feature folder reaches" },
        { "markets/MarketGet.cpp", "history/Calendar.h", true, "" },
        { "driver/Driver.cpp", "headless/VirtualFrames.h", true, "the script driver reaches" },
        { "driver/Driver.cpp", "app/Tour.h", true, "the script driver reaches" },
        { "driver/Driver.cpp", "markets/MarketGet.h", true, "" },
        { "gui/FrameLoop.h", "headless/Driver.h", true, "gui/, headless/ and web/" },
        { "headless/Run.cpp", "gui/FrameLoop.h", true, "gui/, headless/ and web/" },
        { "web/Main.cpp", "gui/Run.h", true, "gui/, headless/ and web/" },
        { "gui/Run.cpp", "web/Page.h", true, "gui/, headless/ and web/" },
        { "web/Main.cpp", "draw/Window.h", true, "" },
        { "gui/FrameLoop.cpp", "draw/Window.h", true, "" },
        { "draw/Window.cpp", "gui/FrameLoop.h", true, "draw/ reaches only platform/" },
        { "draw/NodeRenderer.cpp", "driver/Driver.h", true, "draw/ reaches only platform/" },
        { "draw/NodeRenderer.cpp", "markets/MarketGet.h", true, "draw/ reaches only platform/" },
        { "draw/NodeRenderer.cpp", "platform/ui/Node.h", true, "" },
        { "markets/MarketGet.cpp", "draw/Geometry.h", true, "a feature folder reaches" },
        { "driver/Driver.cpp", "draw/Window.h", true, "the script driver reaches" },
        { "app/main.cpp", "gui/Run.h", true, "" },
        { "markets/MarketGet.cpp", "SDL.h", false, "only draw/, gui/, web/ and platform/net" },
        { "platform/ui/Picture.cpp", "imgui.h", false, "only draw/, gui/, web/ and platform/net" },
        { "headless/Run.cpp", "curl/curl.h", false, "only draw/, gui/, web/ and platform/net" },
        { "refservice/Server.cpp", "SDL2/SDL_video.h", false, "only draw/, gui/, web/ and platform/net" },
        { "gui/Window.cpp", "SDL.h", false, "" },
        { "gui/Draw.cpp", "imgui_internal.h", false, "" },
        { "platform/net/CurlTransport.cpp", "curl/curl.h", false, "" },
        { "platform/net/FetchTransport.cpp", "emscripten/fetch.h", false, "" },
        { "web/Main.cpp", "emscripten.h", false, "" },
        { "draw/Window.cpp", "SDL.h", false, "" },
        { "signin/Login.cpp", "emscripten/fetch.h", false, "only draw/, gui/, web/ and platform/net" },
        { "refservice/Server.cpp", "platform/log/Log.h", true, "the client and refservice/" },
        { "signin/Login.cpp", "refservice/Accounts.h", true, "the client and refservice/" },
        { "refservice/Server.cpp", "nlohmann/json.hpp", false, "" },
        { "gui/Run.cpp", "sys/stat.h", false, "" },
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.target);
        const layers::Include include { c.file, 1, c.target, c.quoted };
        const auto from = layers::room_of_path(c.file);
        // Every case must start in a known room, since from is dereferenced below.
        ASSERT_TRUE(from);
        // The root does not exist, so the lookup beside the including file finds nothing and the
        // target is judged by its text alone. The headers named in the cases therefore need not
        // exist, and moving real files cannot change a result.
        const auto to = layers::room_of_include(tree / "no such tree", include);
        // A target in no room, such as nlohmann/json.hpp or sys/stat.h, can break no rule.
        const layers::Rule* rule = to ? layers::broken_rule(*from, *to) : nullptr;
        const std::string broken = rule ? rule->text : "";
        // Only the start of the text is compared. For an allowed edge the expected text is empty,
        // so this compares "" with "" and passes whatever rule was found; the next check is what
        // catches a rule broken there.
        EXPECT_EQ(broken.substr(0, std::strlen(c.rule)), c.rule);
        EXPECT_EQ(broken.empty(), *c.rule == '\0');
    }
}

TEST(LayerRules, FindTheCycleOfAGraph)
{
    struct Case {
        layers::Graph graph;
        std::vector<std::string> cycle;
    };
    // The first graph has no entry for c, which simply ends the walk. In the second, c is reached
    // from both a and b, which is no cycle because c is done by the second time. In the last, the
    // path is a, b, c when c leads back to b, so the result starts at b and leaves out a, which
    // only leads into the cycle.
    const Case cases[] = {
        { { { "a", { "b" } }, { "b", { "c" } } }, {} },
        { { { "a", { "b", "c" } }, { "b", { "c" } }, { "c", {} } }, {} },
        { { { "a", { "b" } }, { "b", { "a" } } }, { "a", "b", "a" } },
        { { { "a", { "b" } }, { "b", { "c" } }, { "c", { "d", "b" } } }, { "b", "c", "b" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(layers::find_cycle(c.graph), c.cycle);
}

TEST(Layers, NoIncludeCrossesAForbiddenEdge)
{
    const auto edges = layers::edges_of_tree(tree);
    // Folders that are missing are skipped without an error, so a wrong root would give no edges
    // and the loop below would pass having checked nothing.
    ASSERT_FALSE(edges.empty()) << "no sources under " << tree;
    for (const auto& [include, from, to] : edges) {
        // The failure does not end the test, so one run reports every forbidden include.
        if (const layers::Rule* rule = layers::broken_rule(from, to))
            ADD_FAILURE_AT(include.file.c_str(), include.line)
                << "includes \"" << include.target << "\": " << rule->text;
    }
}

TEST(Layers, FeatureFoldersFormNoCycle)
{
    // The order of top_folders is kept here, because order_of_use falls back on it where the
    // includes leave a choice.
    std::vector<std::string> features;
    for (const layers::Room& room : layers::top_folders) {
        if (room.layer == "feature")
            features.push_back(room.name);
    }
    layers::Graph graph;
    std::map<std::pair<std::string, std::string>, layers::Include> first_include;
    for (const auto& [include, from, to] : layers::edges_of_tree(tree)) {
        if (from.layer != "feature" || to.layer != "feature")
            continue;
        graph[from.name].insert(to.name);
        // The first include of each pair is kept, and edges come in order of path and line. Every
        // edge put in the graph gets an entry here, so the lookups with at() below cannot miss.
        first_include.try_emplace({ from.name, to.name }, include);
    }
    const auto cycle = layers::find_cycle(graph);
    if (!cycle.empty()) {
        std::string edges;
        // The cycle repeats its first room at the end, so a, b, a gives the two steps a -> b and b
        // -> a.
        for (std::size_t k = 0; k + 1 < cycle.size(); ++k)
            edges += "\n  " + cycle[k] + " -> " + cycle[k + 1] + " ("
                + where(first_include.at({ cycle[k], cycle[k + 1] })) + ")";
        FAIL() << "the feature folders form a cycle: " << joined(cycle, " -> ") << edges;
    }
    // FAIL has already returned if there was a cycle, so no folder is missing from this list;
    // order_of_use would leave out those on one.
    std::cout << "feature folders in order of use: " << joined(layers::order_of_use(graph, features), ", ") << "\n";
}

// One platform module's link to another, as the build declares it and as the includes use it.
struct Link {
    // PUBLIC or PRIVATE, as the links file spells it.
    std::string kind;
    bool included = false;        // some file of the module includes the other
    bool header_includes = false; // some header of the module does
};

TEST(Layers, PlatformModulesLinkWhatTheyInclude)
{
    // What the build links, "module PUBLIC|PRIVATE module" per line, as this folder's CMakeLists.txt writes it.
    std::map<std::string, std::map<std::string, Link>> links;
    std::ifstream in(MATKA_PLATFORM_LINKS);
    // Without the declared links, every include between modules would be reported as unlinked.
    ASSERT_TRUE(in) << MATKA_PLATFORM_LINKS;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string module, kind, used;
        // The prefix turns module names into room names: "ui PUBLIC log" is stored under
        // platform/ui and platform/log. Lines with fewer than three words are skipped.
        if (words >> module >> kind >> used)
            links["platform/" + module]["platform/" + used].kind = kind;
    }

    layers::Graph graph;
    for (const auto& [include, from, to] : layers::edges_of_tree(tree)) {
        if (from.layer != "platform" || to.layer != "platform")
            continue;
        // The edge is added before the link is looked up, so an undeclared include still counts in
        // the cycle check at the end.
        graph[from.name].insert(to.name);
        // The inner map is searched with find, since indexing it would create the missing link and
        // hide the failure.
        auto link = links[from.name].find(to.name);
        if (link == links[from.name].end()) {
            ADD_FAILURE_AT(include.file.c_str(), include.line)
                << "includes \"" << include.target << "\", but " << from.name << " does not link " << to.name;
            continue;
        }
        link->second.included = true;
        if (layers::is_header(include.file)) {
            link->second.header_includes = true;
            // Whoever includes this header also needs the other module's headers, which a PRIVATE
            // link would not pass on.
            if (link->second.kind != "PUBLIC")
                ADD_FAILURE_AT(include.file.c_str(), include.line)
                    << "a header includes \"" << include.target << "\", so " << from.name << " must link " << to.name
                    << " PUBLIC";
        }
    }
    // This must wait until every edge has been seen, as any later include could still set either
    // flag.
    for (const auto& [module, used] : links) {
        for (const auto& [other, link] : used) {
            // An unused link is reported once, whatever its kind; only a used PUBLIC link is then
            // asked for a header that needs it.
            if (!link.included)
                ADD_FAILURE() << module << " links " << other << ", which none of its files includes";
            else if (link.kind == "PUBLIC" && !link.header_includes)
                ADD_FAILURE() << module << " links " << other << " PUBLIC, but only its sources include it";
        }
    }
    const auto cycle = layers::find_cycle(graph);
    EXPECT_TRUE(cycle.empty()) << "the platform modules form a cycle: " << joined(cycle, " -> ");
}

}
