// Saving and loading a large level: the level file writer, the reader into records and the Lua twin's
// conversion, against nlohmann's parse and indented dump of the same document; and the whole save of both
// files against writing the same bytes with one write call a file (each flushed to disk, as a save is).
//
// The level: 30 x 30 cells, all active, each with 3 blocks, 2 surfaces and the 5 flags; 50 chip objects with
// 5 properties; 20 generate libraries of 20 entries; 50 covers; 100 separators; 10 bosses with 5 skills.
// Bytes processed are the level file's bytes in every case, so the MB/s figures compare directly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "leveleditor/PathManager.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/data/LevelLuaFile.h"
#include "testkit/TempFolder.h"

namespace {

using LevelEditor::LevelJsonFile;
using LevelEditor::LevelLuaFile;

// Gives the record `props` properties named p0, p1 and so on, each value three times its index as
// text: Typed("wood#0", 2) yields p0 = "0" and p1 = "3". With no randomness the same call builds
// the same record, so the byte counts stay comparable from run to run.
std::shared_ptr<CustomDataConfig> Typed(const std::string& type, int props) {
    auto r = std::make_shared<CustomDataConfig>();
    r->type = type;
    for (int i = 0; i < props; ++i)
        r->SetProperty("p" + std::to_string(i), std::to_string(i * 3));
    return r;
}

// Builds the level in dependency order by id range: chips from 100001, generate libraries from
// 200001, then the cells that refer to both. Changing the number of chips or libraries means
// changing the modulo in the references too, or some ids would point at nothing.
std::shared_ptr<LevelConfig> LargeLevel() {
    auto level = std::make_shared<LevelConfig>(1, 1, 30, 30);
    level->initGL = {1, 2, 3, 4, 5};
    for (int i = 1; i <= 50; ++i) {
        auto chip = std::make_shared<ChipObjectConfig>();
        chip->id = 100000 + i;
        chip->name = "chip " + std::to_string(i);
        // The config is written through without being assigned here, so a new ChipObjectConfig has
        // to come with one; the same holds for a cell's `p` and a skill's locationConfig below.
        chip->config->type = "simple";
        for (int p = 0; p < 5; ++p)
            chip->config->SetProperty("prop" + std::to_string(p), std::to_string(p));
        chip->config->attachs.push_back(Typed("ice", 1));
        level->chips.push_back(chip);
    }
    for (int i = 1; i <= 20; ++i) {
        auto lib = std::make_shared<GenerateLibConfig>();
        lib->id = 200000 + i;
        lib->name = std::to_string(lib->id);
        for (int e = 0; e < 20; ++e) {
            auto entry = std::make_shared<GenerateObjectConfig>();
            // With e below 20 this stays in 100001 to 100020, ids that the chip loop above has
            // already given out.
            entry->id = 100001 + e % 50;
            entry->count = e;
            lib->objects.push_back(entry);
        }
        level->gls.push_back(lib);
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            auto cell = std::make_shared<GroundTerrainConfig>();
            cell->type = "ground";
            cell->c = {x, y};
            // Cycles through the 20 libraries along the diagonals: x = 29, y = 29 gives 58 % 20 =
            // 18, so library 200019. The result stays within 200001 to 200020.
            cell->gls = {200001 + (x + y) % 20};
            // Spreads the 50 chips over the cells: x = 7, y = 8 gives 56 % 50 = 6, so chip 100007.
            // Row 0 and column 0 all get 100001.
            cell->p->chip = 100001 + (x * y) % 50;
            for (int b = 0; b < 3; ++b)
                cell->p->uppers.push_back(Typed("wood#" + std::to_string(b), 2));
            for (int s = 0; s < 2; ++s)
                cell->p->lowers.push_back(Typed("grass", 1));
            for (const char* flag :
                 {"pudding", "ladybird", "banSkillSpawn", "setGlassWindow", "banPropGeneOnLevelStart"})
                cell->SetProperty(flag, "");
            level->gts.push_back(cell);
        }
    for (int i = 0; i < 50; ++i) {
        auto cover = std::make_shared<CoverConfig>();
        cover->id = 1 + i % 3;
        cover->type = "ice";
        // Two cells side by side, matching the 2 x 1 size set below. The modulo is 29 and not 30
        // so that the right-hand cell stays inside the 30 columns: i = 28 covers columns 28 and 29
        // of row 0, and i = 29 starts again at column 0 of row 1.
        cover->coords = {{i % 29, i / 29}, {i % 29 + 1, i / 29}};
        cover->sizeX = 2;
        cover->sizeY = 1;
        level->covers.push_back(cover);
    }
    for (int i = 0; i < 100; ++i) {
        auto wall = std::make_shared<SeparatorConfig>();
        wall->id = 1;
        wall->type = "wall";
        // The wall lies between a cell and the one with the next higher y. The last one, i = 99,
        // joins (9, 3) and (9, 4), well inside the 30 rows.
        wall->adjoinCoord = {Coord{i % 30, i / 30}, Coord{i % 30, i / 30 + 1}};
        level->separators.push_back(wall);
    }
    // A reference into the level, so the additions below change the level itself and no write-back
    // is needed.
    auto& boss = *level->bossInfoConfig;
    boss.hasBoss = true;
    for (int i = 0; i < 10; ++i) {
        auto entry = std::make_shared<BossLibObjectConfig>();
        entry->id = 300000 + i;
        entry->name = "boss " + std::to_string(i);
        entry->life = 1000;
        entry->type = "dragon";
        for (int s = 0; s < 5; ++s) {
            auto skill = std::make_shared<BossSkillConfig>();
            // Five consecutive ids per boss keep the skills distinct: i = 2, s = 3 gives 400013.
            // With more than five skills a boss, the factor 5 has to grow as well or ids would
            // repeat.
            skill->id = 400000 + i * 5 + s;
            skill->displayName = "skill";
            skill->locationConfig->coords = {{s, i}};
            boss.skillLib.push_back(skill);
            auto trigger = std::make_shared<BossSkillEventConfig>();
            // The skill itself goes into the shared skillLib; the boss entry holds only this
            // trigger, tied to the skill by id.
            trigger->skillId = skill->id;
            entry->skillEventList.push_back(trigger);
        }
        boss.bossLib.push_back(entry);
        auto placed = std::make_shared<BossObjectConfig>();
        placed->libId = entry->id;
        // A 2 x 2 square with its lowest corner at (i, 0), so bosses next to each other in the
        // list share two cells.
        placed->coords = {{i, 0}, {i + 1, 0}, {i, 1}, {i + 1, 1}};
        boss.bossList.push_back(placed);
    }
    return level;
}

// Members are initialised in the order of declaration, and each needs an earlier one: json is
// written from level, lua and tree are made from json. Moving level or json further down would
// read a member before it is built.
struct Fixture {
    std::shared_ptr<LevelConfig> level = LargeLevel();
    std::string json = LevelJsonFile::Write(*level);
    std::string lua = LevelLuaFile::Write(json);
    engine::Json tree = engine::json::Parse(json);
};

// Built on the first call and shared by the benchmarks after that, so they work on the same level
// and must not change it.
Fixture& F() {
    static Fixture f;
    return f;
}

// Call it after the loop, when the iteration count is final. Only the level file's size enters the
// rate, even where the Lua text is produced or both files are written; the Lua size is reported as
// a counter only.
void Bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * F().json.size()));
    state.counters["json_bytes"] = static_cast<double>(F().json.size());
    state.counters["lua_bytes"] = static_cast<double>(F().lua.size());
}

// ---- texts in memory

void BM_LevelWrite(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LevelJsonFile::Write(*F().level));
    Bytes(state);
}

// Starts from the tree already parsed in the fixture, so only the making of the text is timed.
void BM_NlohmannDumpIndented(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(F().tree.dump(2));
    Bytes(state);
}

void BM_LevelRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LevelJsonFile::Read(F().json, 1));
    Bytes(state);
}

// Stops at the generic tree, so the gap to BM_LevelRead is what the mapping into records costs.
void BM_NlohmannParse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::json::Parse(F().json));
    Bytes(state);
}

void BM_TwinConversion(benchmark::State& state) {
    engine::log::Capture quiet;  // the conversion warns of null members
    for (auto _ : state)
        benchmark::DoNotOptimize(LevelLuaFile::Write(F().json));
    Bytes(state);
}

// The twin as a save makes it: from the records, without reading the level file's text back.
void BM_TwinFromRecords(benchmark::State& state) {
    engine::log::Capture quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(LevelLuaFile::Write(*F().level));
    Bytes(state);
}

// ---- the save, against the file system's floor

struct Folders {
    // Must stay above `paths`, which is built from it.
    testkit::TempFolder root;
    EditorPaths paths{root / "data"};
    // Opening a file with O_CREAT creates the file but not its folder, so the raw write benchmark
    // would fail without these two.
    Folders() {
        for (const std::string& f : {paths.AP_EDITOR_LEVEL_CONFIG, paths.AP_LUA_LEVEL_CONFIG})
            engine::files::CreateFolder(f);
    }
};

void BM_SaveLevel(benchmark::State& state) {
    Folders folders;
    LevelEditor::LevelEditorDataManager store(folders.paths, folders.root.path());
    engine::log::Capture quiet;
    for (auto _ : state)
        store.SaveLevelConfig(*F().level);
    Bytes(state);
}

// The same two files, each with one write call and flushed to disk: no text to make, no temporary, no
// rename.
void BM_WriteSameBytesOnce(benchmark::State& state) {
    Folders folders;
    // The name is appended without a separator, so the file lands inside the folder only if the
    // path ends in a slash.
    const std::string targets[] = {folders.paths.AP_EDITOR_LEVEL_CONFIG + "level_1.json",
                                   folders.paths.AP_LUA_LEVEL_CONFIG + "level_1.lua"};
    const std::string* texts[] = {&F().json, &F().lua};
    for (auto _ : state)
        for (int i = 0; i < 2; ++i) {
            int fd = ::open(targets[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // The chain stops at the first call that fails, and a short write counts as a failure
            // too. The flush has to come before the close because it needs the open descriptor;
            // without it the floor would leave out the disk, which a save does wait for.
            if (fd < 0 ||
                ::write(fd, texts[i]->data(), texts[i]->size()) != static_cast<ssize_t>(texts[i]->size()) ||
                ::fsync(fd) != 0 || ::close(fd) != 0)
                throw std::runtime_error("write failed");
        }
    Bytes(state);
}

// The same two files replaced one after the other by the atomic writer (no pairing).
void BM_AtomicWriteSameBytes(benchmark::State& state) {
    Folders folders;
    const std::string json = folders.paths.AP_EDITOR_LEVEL_CONFIG + "level_1.json";
    const std::string lua = folders.paths.AP_LUA_LEVEL_CONFIG + "level_1.lua";
    for (auto _ : state) {
        engine::files::WriteAllText(json, F().json);
        engine::files::WriteAllText(lua, F().lua);
    }
    Bytes(state);
}

BENCHMARK(BM_LevelWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDumpIndented)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwinConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwinFromRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSameBytesOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtomicWriteSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Each pair names a benchmark and then its floor. The names are plain strings, so renaming a
    // function above means changing it here as well. The indented dump serves as floor for three
    // text makers, the single write for both ways of saving.
    return bench::Run(argc, argv,
                      {{"BM_LevelWrite", "BM_NlohmannDumpIndented"},
                       {"BM_LevelRead", "BM_NlohmannParse"},
                       {"BM_TwinConversion", "BM_NlohmannDumpIndented"},
                       {"BM_TwinFromRecords", "BM_NlohmannDumpIndented"},
                       {"BM_SaveLevel", "BM_WriteSameBytesOnce"},
                       {"BM_AtomicWriteSameBytes", "BM_WriteSameBytesOnce"}});
}
