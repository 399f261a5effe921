#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/line_scanner.h"

namespace {

namespace fs = std::filesystem;

// The folders from the bottom up: a file may include files of its own folder and of those before it.
const std::vector<std::string> Layers = {"platform", "core", "core/io", "core/board", "core/eval",
                                         "core/tablebases", "core/search", "core/engine", "frontend"};

// The top folders of the program's sources.
const std::vector<std::string> ProgramFolders = {"platform", "core", "frontend"};

int LayerOf(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().generic_string();
    for (int i = 0; i < static_cast<int>(Layers.size()); ++i)
        if (Layers[i] == folder)
            return i;
    return -1;
}

// The program's source files, each with the units it includes (a header and its .cpp count as one
// unit, "core/board/position"), and the includes that name no source file of a layer: a test-support
// header or a mistyped or relative path would otherwise get no layer and pass every check.
struct CIncludeGraph {
    std::map<std::string, std::set<std::string>> units;
    std::vector<std::string> unplaced;  // "<file> includes <path>"
};

CIncludeGraph IncludeGraph()
{
    const fs::path root = MAROX_SOURCE_DIR;
    std::vector<std::string> files;
    for (const std::string& top : ProgramFolders)
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".h" || extension == ".cpp")
                files.push_back(fs::relative(entry.path(), root).generic_string());
        }
    const std::set<std::string> known(files.begin(), files.end());

    CIncludeGraph graph;
    for (const std::string& file : files) {
        const std::string unit = fs::path(file).replace_extension().generic_string();
        graph.units[unit];
        std::ifstream in(root / file);
        for (std::string line; std::getline(in, line);) {
            // #include "<path>" or #include <path>, white space allowed around the '#'. A path in
            // angle brackets is the program's own when it starts with one of its top folders (or
            // the tests'); any other is a system header.
            CLineScanner s(line);
            std::string included;
            if (!(s.SkipSpace() && s.Literal("#") && s.SkipSpace() && s.Literal("include") && s.SkipSpace()))
                continue;
            const bool quoted = s.Literal("\"") && s.RunWithout("\"", &included) && s.Literal("\"");
            if (!quoted && !(s.Literal("<") && s.RunWithout(">", &included) && s.Literal(">")))
                continue;
            const std::string top = included.substr(0, included.find('/'));
            if (!quoted && top != "tests" && std::find(ProgramFolders.begin(), ProgramFolders.end(), top) == ProgramFolders.end())
                continue;
            if (!known.contains(included) || LayerOf(included) < 0) {
                graph.unplaced.push_back(file + " includes " + included);
                continue;
            }
            const std::string includedUnit = fs::path(included).replace_extension().generic_string();
            if (includedUnit != unit)
                graph.units[unit].insert(includedUnit);
        }
    }
    return graph;
}

TEST(IncludeLayers, EveryIncludeIsASourceOfALayer)
{
    const auto graph = IncludeGraph();
    ASSERT_GT(graph.units.size(), 50u);  // the walk found the sources
    for (const std::string& include : graph.unplaced)
        ADD_FAILURE() << include << ": no source file of a listed folder";
}

TEST(IncludeLayers, NoFileIncludesALaterFolder)
{
    const auto graph = IncludeGraph();
    ASSERT_GT(graph.units.size(), 50u);  // the walk found the sources
    for (const auto& [unit, includes] : graph.units) {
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
        const auto found = graph.units.find(unit);
        if (found != graph.units.end())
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
    for (const auto& entry : graph.units)
        if (state[entry.first] == 0)
            visit(entry.first);
}

}  // namespace
