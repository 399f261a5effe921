#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders from the bottom up: a file may include files of its own folder and of those before it.
const std::vector<std::string> Layers = {"platform", "core", "core/io", "core/board", "core/eval",
                                         "tablebases", "core/search", "core/engine", "frontend"};

int LayerOf(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().generic_string();
    for (int i = 0; i < static_cast<int>(Layers.size()); ++i)
        if (Layers[i] == folder)
            return i;
    return -1;
}

// Each source file of the program (a header and its .cpp count as one unit, "core/board/position")
// and the units it includes.
std::map<std::string, std::set<std::string>> IncludeGraph()
{
    const fs::path root = MAROX_SOURCE_DIR;
    const std::regex include("^\\s*#include \"([^\"]+)\\.h\"");
    std::map<std::string, std::set<std::string>> graph;
    for (const std::string top : {"platform", "core", "tablebases", "frontend"})
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp")
                continue;
            const std::string unit = fs::relative(entry.path(), root).replace_extension().generic_string();
            graph[unit];
            std::ifstream in(entry.path());
            std::smatch match;
            for (std::string line; std::getline(in, line);)
                if (std::regex_search(line, match, include) && match[1] != unit)
                    graph[unit].insert(match[1]);
        }
    return graph;
}

TEST(IncludeLayers, NoFileIncludesALaterFolder)
{
    const auto graph = IncludeGraph();
    ASSERT_GT(graph.size(), 50u);  // the walk found the sources
    for (const auto& [unit, includes] : graph) {
        ASSERT_GE(LayerOf(unit), 0) << unit << " lies in no known folder";
        for (const std::string& included : includes)
            EXPECT_LE(LayerOf(included), LayerOf(unit)) << unit << " includes " << included;
    }
}

TEST(IncludeLayers, NoIncludeCircle)
{
    const auto graph = IncludeGraph();
    std::map<std::string, int> state;  // 1 on the current path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        state[unit] = 1;
        path.push_back(unit);
        const auto found = graph.find(unit);
        if (found != graph.end())
            for (const std::string& next : found->second) {
                if (state[next] == 1) {
                    std::string circle;
                    for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it)
                        circle += *it + " -> ";
                    ADD_FAILURE() << "include circle: " << circle << next;
                } else if (state[next] == 0) {
                    visit(next);
                }
            }
        path.pop_back();
        state[unit] = 2;
    };
    for (const auto& entry : graph)
        if (state[entry.first] == 0)
            visit(entry.first);
}

}  // namespace
