// The editor's catalogue start (InitConfig, run at every editor scene start) on large catalogues, against
// reading and parsing the same files with pugixml and nlohmann alone: what the record building adds.
//
// The catalogues: 8 XML info lists of 500 entries with 10 properties each, 9 XML type lists of 100 entries,
// 4 JSON template lists of 200 templates, 4 JSON priority maps of 500 names. InitConfig registers the info
// lists once per store, so each iteration uses a new store.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "leveleditor/PathManager.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "testkit/TempFolder.h"

namespace {

using LevelEditor::LevelEditorDataManager;

// The catalogues by kind, named by the store's own keys (the order of loading does not matter here).
using M = LevelEditorDataManager;
// The constructor below uses these keys as file names too, adding .xml for the info and type lists
// and .json for the other two: 17 XML and 8 JSON files in all.
const char* const kInfoLists[] = {
    M::CHIP_CONTAINER_INFO_CONFIG, M::CHIP_CHILD_INFO_CONFIG, M::CHIP_INFO_CONFIG,  M::BLOCK_INFO_CONFIG,
    M::SURFACE_INFO_CONFIG,        M::TERRAIN_INFO_CONFIG,    M::COLOR_INFO_CONFIG, M::LEVEL_BG_CONFIG};
const char* const kTypeLists[] = {
    M::GENERATE_TYPE_CONFIG,   M::GENURATE_LIB_TYPE_CONFIG, M::TARGET_TYPE_CONFIG,
    M::LIMITATION_TYPE_CONFIG, M::DIFFICULTY_TYPE_CONFIG,   M::BOSS_SKILL_EVENT_TYPE,
    M::BOSS_SKILL_ENTITY_TYPE, M::BOSS_SKILL_LOCATION_TYPE, M::LEVEL_TYPE_CONFIG};
const char* const kTemplates[] = {M::TARGET_OBJECT_CONFIG, M::BOSS_TYPE_OBJECT_CONFIG, M::COVER_OBJECT_CONFIG,
                                  M::SEPARATOR_OBJECT_CONFIG};
const char* const kPriorities[] = {M::BLOCK_DISPLAY_PRIORITY_CONFIG, M::CHIP_CHILD_DISPLAY_PRIORITY_CONFIG,
                                   M::SURFACE_DISPLAY_PRIORITY_CONFIG,
                                   M::CHIP_CONTAINER_DISPLAY_PRIORITY_CONFIG};

struct Catalogues {
    testkit::TempFolder root;
    // Initialised from root, so it has to be declared after it. The path must agree with the one
    // EditorPaths derives from root's Assets folder, because BM_InitConfig hands the store only
    // those paths and the root, not this string.
    std::string folder = root / "Assets/Editor/LevelEditor/Config/Editor";
    std::vector<std::string> xmlFiles, jsonFiles;
    size_t bytes = 0;

    // Every catalogue goes through here, which keeps the three records in step: the file on disk,
    // the list that BM_ReadAndParseOnly walks, and the byte total behind the MB/s of both
    // benchmarks. A file written any other way would be missing from the floor.
    void Write(const std::string& name, const std::string& text, std::vector<std::string>& list) {
        engine::files::WriteAllText(folder + "/" + name, text);
        list.push_back(folder + "/" + name);
        bytes += text.size();
    }

    Catalogues() {
        engine::files::CreateFolder(folder);
        for (const char* key : kInfoLists) {
            std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<list>\n";
            for (int e = 0; e < 500; ++e) {
                // The key as prefix keeps entry names distinct between lists as well as within
                // one. The color_id runs through 0 to 6 and repeats.
                xml += "  <entry name=\"" + std::string(key) + "_" + std::to_string(e) +
                       "\" display_name=\"Entry " + std::to_string(e) +
                       "\" main_property=\"0.5,0.25,1\" color_id=\"" + std::to_string(e % 7) + "\">\n";
                // The remainder picks the kind: p = 0, 3, 6, 9 are enums, 1, 4, 7 ints and 2, 5, 8
                // floats, so an entry has four, three and three of them. That makes 5 000
                // properties a list.
                for (int p = 0; p < 10; ++p) {
                    std::string name = "p" + std::to_string(p);
                    if (p % 3 == 0)
                        xml += "    <enum name=\"" + name +
                               "\" display_name=\"P\" default_value=\"1\" value_range=\"1,2,3\" "
                               "display_value_range=\"A,B,C\"/>\n";
                    else if (p % 3 == 1)
                        xml +=
                            "    <int name=\"" + name +
                            "\" display_name=\"P\" default_value=\"5\" min_value=\"1\" max_value=\"25\"/>\n";
                    else
                        xml += "    <float name=\"" + name +
                               "\" display_name=\"P\" default_value=\"0.5\" min_value=\"0\" "
                               "max_value=\"1.5\"/>\n";
                }
                // The size element follows the ten properties as an eleventh child of the entry.
                xml += "    <size x=\"1\" y=\"1\"/>\n  </entry>\n";
            }
            Write(std::string(key) + ".xml", xml + "</list>\n", xmlFiles);
        }
        for (const char* key : kTypeLists) {
            std::string xml = "<list>\n";
            // Ids start at 1 while the display names count from 0, so id 1 is "Type 0" and id 100
            // is "Type 99".
            for (int e = 0; e < 100; ++e)
                xml += "  <type id=\"" + std::to_string(e + 1) + "\" display_name=\"Type " +
                       std::to_string(e) + "\"/>\n";
            Write(std::string(key) + ".xml", xml + "</list>\n", xmlFiles);
        }
        for (const char* key : kTemplates) {
            // In nlohmann's brace syntax a list made up of pairs that each start with a string
            // becomes an object, so each push below adds one object of eight members, with scale,
            // size and tags as nested objects.
            engine::Json list = engine::Json::array();
            for (int e = 0; e < 200; ++e)
                list.push_back({{"id", e + 1},
                                {"type", "t" + std::to_string(e)},
                                {"rotation", 0},
                                {"scale", {{"x", 1}, {"y", 1}}},
                                {"size", {{"x", 2}, {"y", 1}}},
                                {"tags", {{"kind", "chip"}}},
                                {"resource", "tex_" + std::to_string(e)},
                                {"display_name", "Template " + std::to_string(e)}});
            Write(std::string(key) + ".json", list.dump(2), jsonFiles);
        }
        for (const char* key : kPriorities) {
            engine::Json map = engine::Json::object();
            // Each name gets its own priority, from type_0 with 0 to type_499 with 499, so there
            // are no ties.
            for (int e = 0; e < 500; ++e)
                map["type_" + std::to_string(e)] = e;
            Write(std::string(key) + ".json", map.dump(2), jsonFiles);
        }
    }
};

// The files are written once, on the first call, and both benchmarks then read the same ones.
Catalogues& C() {
    static Catalogues c;
    return c;
}

// The total covers each file once, as one iteration of either benchmark reads the whole set.
void Bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * C().bytes));
    state.counters["catalogue_bytes"] = static_cast<double>(C().bytes);
}

void BM_InitConfig(benchmark::State& state) {
    engine::log::Capture quiet;
    EditorPaths paths(C().root / "Assets");
    for (auto _ : state) {
        // Created inside the loop, so building and destroying the store count towards the measured
        // time along with InitConfig.
        LevelEditorDataManager store(paths, C().root.path());
        store.InitConfig();
        benchmark::DoNotOptimize(store.chipTypeDic.size());
    }
    Bytes(state);
}

// The same files read and parsed, nothing built from the trees.
void BM_ReadAndParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& f : C().xmlFiles) {
            std::string text = engine::files::ReadAllText(f);
            // A fresh document for each file, so freeing the previous tree is part of the floor,
            // as it is for the JSON trees below.
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
        }
        for (const std::string& f : C().jsonFiles)
            benchmark::DoNotOptimize(engine::json::Parse(engine::files::ReadAllText(f)));
    }
    Bytes(state);
}

BENCHMARK(BM_InitConfig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The ratio shows what building the records costs on top of reading and parsing. Both strings
    // must match the function names registered above.
    return bench::Run(argc, argv, {{"BM_InitConfig", "BM_ReadAndParseOnly"}});
}
