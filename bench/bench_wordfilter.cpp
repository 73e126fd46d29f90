// The chat checker's masking of one message (normalise, protected ranges, the word scan, the number scan)
// against a single Aho-Corasick pass over the same normalised text for the same words, the plain scan the
// masking cannot beat; and the normalisation alone against a copy of the same buffer, the lower bound of
// every check. Word lists of 20k and 100k synthetic entries (about 70 % CJK first units, the rest Latin, 1 %
// "&" entries), messages of 20, 200 and 2,000 units with a few list words in them. Each masking run also
// counts the heap allocations per message ("allocs").
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/text/Text.h"
#include "framework/sdk/PubFileLoader.h"
#include "services/wordfilter/ChatCheck.h"
#include "services/wordfilter/CheckComon.h"
#include "services/wordfilter/DictStringList.h"
#include "services/wordfilter/NameCheck.h"
#include "services/wordfilter/ShieldInfo.h"
#include "services/wordfilter/WordsConvert.h"
#include "testkit/AllocationCounter.h"

namespace {

using namespace KVPublic::WordsCheck;

char16_t Cjk(std::mt19937& rng) {
    return static_cast<char16_t>(0x4E00 + rng() % 20000);
}
char16_t Latin(std::mt19937& rng) {
    return static_cast<char16_t>(u'a' + rng() % 26);
}

// Entries of 2 to 6 units: 70 % begin with a CJK unit, 1 % hold an "&".
std::vector<std::u16string> MakeWords(size_t count) {
    std::mt19937 rng(static_cast<unsigned>(count));
    std::vector<std::u16string> words;
    words.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        bool cjk = rng() % 10 < 7;
        size_t len = 2 + rng() % 5;
        std::u16string w;
        for (size_t k = 0; k < len; ++k)
            w.push_back(cjk ? Cjk(rng) : Latin(rng));
        if (rng() % 100 == 0) w.insert(w.begin() + 1, u'&');
        words.push_back(WordsConvert::ShieldConvet(std::u16string_view(w)));
    }
    return words;
}

// A chat message: CJK and Latin text with spaces, and a list word every 50 units or so.
std::u16string MakeMessage(size_t units, const std::vector<std::u16string>& words) {
    std::mt19937 rng(static_cast<unsigned>(units));
    std::u16string m;
    while (m.size() < units) {
        if (rng() % 50 == 0) {
            m += words[rng() % words.size()];
        } else {
            unsigned r = rng() % 10;
            m.push_back(r < 5 ? Cjk(rng) : r < 9 ? Latin(rng) : u' ');
        }
    }
    m.resize(units);
    return m;
}

// The test-only baseline: one pass of an Aho-Corasick automaton over the text, counting the entries found.
class AhoCorasick {
public:
    explicit AhoCorasick(const std::vector<std::u16string>& words) {
        nodes_.emplace_back();
        for (const auto& w : words) {
            size_t at = 0;
            for (char16_t c : w) {
                auto it = nodes_[at].next.find(c);
                if (it == nodes_[at].next.end()) {
                    nodes_[at].next.emplace(c, nodes_.size());
                    at = nodes_.size();
                    nodes_.emplace_back();
                } else {
                    at = it->second;
                }
            }
            nodes_[at].out += 1;
        }
        std::queue<size_t> queue;
        for (auto& [c, child] : nodes_[0].next)
            queue.push(child);
        while (!queue.empty()) {
            size_t at = queue.front();
            queue.pop();
            for (auto& [c, child] : nodes_[at].next) {
                size_t f = nodes_[at].fail;
                while (f && !nodes_[f].next.count(c))
                    f = nodes_[f].fail;
                auto it = nodes_[f].next.find(c);
                nodes_[child].fail = (it != nodes_[f].next.end() && it->second != child) ? it->second : 0;
                nodes_[child].out += nodes_[nodes_[child].fail].out;
                queue.push(child);
            }
        }
    }

    size_t Count(std::u16string_view text) const {
        size_t at = 0, found = 0;
        for (char16_t c : text) {
            while (at && !nodes_[at].next.count(c))
                at = nodes_[at].fail;
            auto it = nodes_[at].next.find(c);
            at = it == nodes_[at].next.end() ? 0 : it->second;
            found += nodes_[at].out;
        }
        return found;
    }

private:
    struct Node {
        std::unordered_map<char16_t, size_t> next;
        size_t fail = 0;
        size_t out = 0;
    };
    std::vector<Node> nodes_;
};

// The word file text of these entries (a version line first).
std::string WordFile(const std::vector<std::u16string>& words) {
    std::string file = "1\n";
    for (const auto& w : words)
        file += engine::text::Utf16ToUtf8(w) + "\n";
    return file;
}

// Runs build while the loader serves the files (name in "ban", text) and every other file is missing, with
// the registry's lists read afresh.
template <class F>
void WithWordFiles(std::map<std::string, std::string> files, F build) {
    KVPublic::PubFileLoader::FunLoadFile = [files](std::string_view name) -> std::optional<engine::Bytes> {
        auto at = files.find(std::string(name));
        if (at == files.end()) return std::nullopt;
        return engine::Bytes(at->second.begin(), at->second.end());
    };
    ShieldInfo::GetInstance().ResetLists();
    build();
    KVPublic::PubFileLoader::FunLoadFile = nullptr;
}

// The chat word file of one size, served through the loader's hook, and a checker built from it.
struct Lists {
    std::vector<std::u16string> words;
    std::unique_ptr<ChatCheck> checker;
    std::unique_ptr<AhoCorasick> baseline;
};

Lists& ListsOf(size_t entries) {
    static std::map<size_t, Lists> all;
    auto it = all.find(entries);
    if (it != all.end()) return it->second;
    Lists& l = all[entries];
    l.words = MakeWords(entries);
    WithWordFiles({{"ban/chathy_public_cn.txt", WordFile(l.words)}}, [&] {
        l.checker = std::make_unique<ChatCheck>();
        l.checker->InitChannel(false, "");
    });
    l.baseline = std::make_unique<AhoCorasick>(l.words);
    return l;
}

// The registry's AddTmp(ALL, 1000 words), which rebuilds every live checker once per word, against the same
// words added to each list at once with a single refresh; one name checker and one chat checker over lists of
// 2k entries. (These run first, before the other benchmarks make checkers of their own, which would be
// refreshed too.)
template <class Add>
void AddTemporaryWords(benchmark::State& state, Add add) {
    const auto entries = MakeWords(2000);
    std::vector<std::u16string> words;
    for (const auto& w : MakeWords(1000))
        words.push_back(w + u"t");
    const std::string file = WordFile(entries);
    WithWordFiles({{"ban/chathy_public_cn.txt", file},
                   {"ban/black_public_cn.txt", file},
                   {"ban/name_public_cn.txt", file}},
                  [&] {
                      ShieldInfo& info = ShieldInfo::GetInstance();
                      info.AllWordsList();
                      NameCheck name;
                      name.Init("");
                      ChatCheck chat;
                      chat.InitChannel(true, "");
                      for (auto _ : state) {
                          add(info, words);
                          state.PauseTiming();
                          info.ClearTmp(static_cast<int32_t>(ShieldType::ALL));
                          state.ResumeTiming();
                      }
                  });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}

void BM_AddTmpPerWord(benchmark::State& state) {
    AddTemporaryWords(state, [](ShieldInfo& info, const std::vector<std::u16string>& words) {
        info.AddTmp(static_cast<int32_t>(ShieldType::ALL), words);
    });
}

void BM_AddTmpOnce(benchmark::State& state) {
    AddTemporaryWords(state, [](ShieldInfo& info, const std::vector<std::u16string>& words) {
        for (WordsList* list : info.AllWordsList())
            list->AddTmp(words);
        info.OnTmpShieldChanged();
    });
}

// Building the first-unit index of 100k entries against reading and splitting their 100k-line file.
void BM_ReadWordFile(benchmark::State& state) {
    const auto words = MakeWords(100000);
    WithWordFiles({{"ban/list.txt", WordFile(words)}}, [&] {
        for (auto _ : state) {
            std::vector<std::u16string> list;
            std::u16string version;
            CheckComon::GetStringListFromFile("list.txt", list, version);
            benchmark::DoNotOptimize(list.data());
        }
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}

void BM_BuildIndex(benchmark::State& state) {
    const auto words = MakeWords(100000);
    DictStringList index;
    for (auto _ : state) {
        index.Init(words);
        benchmark::DoNotOptimize(index.GetStringList(u'a'));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}

void BM_ShieldWord(benchmark::State& state) {
    Lists& l = ListsOf(static_cast<size_t>(state.range(0)));
    const std::u16string message = MakeMessage(static_cast<size_t>(state.range(1)), l.words);
    uint64_t before = testkit::AllocationCounter::All();
    for (auto _ : state)
        benchmark::DoNotOptimize(l.checker->ShieldWord(message, u""));
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(testkit::AllocationCounter::All() - before), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_AhoCorasickScan(benchmark::State& state) {
    Lists& l = ListsOf(static_cast<size_t>(state.range(0)));
    const std::u16string message = MakeMessage(static_cast<size_t>(state.range(1)), l.words);
    for (auto _ : state) {
        // The same normalised text the masking scans.
        std::u16string n = WordsConvert::ShieldConvet(std::u16string_view(message));
        benchmark::DoNotOptimize(l.baseline->Count(n));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Names as the player types them: IsNameValid with a 50k-entry name list (every rule, the list test first)
// against one Aho-Corasick pass over the same normalised names for the same entries.
struct Names {
    std::vector<std::u16string> words;
    std::vector<std::u16string> names;
    std::unique_ptr<NameCheck> checker;
    std::unique_ptr<AhoCorasick> baseline;
};

Names& NamesList() {
    static Names n = [] {
        Names made;
        made.words = MakeWords(50000);
        WithWordFiles({{"ban/name_public_cn.txt", WordFile(made.words)}}, [&] {
            made.checker = std::make_unique<NameCheck>();
            made.checker->Init("");
        });
        made.baseline = std::make_unique<AhoCorasick>(made.words);
        std::mt19937 rng(11);
        for (int i = 0; i < 64; ++i) {
            std::u16string name;
            for (int k = 0; k < 7; ++k)
                name.push_back(rng() % 2 ? Cjk(rng) : Latin(rng));
            made.names.push_back(std::move(name));
        }
        return made;
    }();
    return n;
}

void BM_IsNameValid(benchmark::State& state) {
    Names& n = NamesList();
    for (auto _ : state)
        for (const auto& name : n.names)
            benchmark::DoNotOptimize(n.checker->IsNameValid(name));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n.names.size()));
}

void BM_AhoCorasickName(benchmark::State& state) {
    Names& n = NamesList();
    for (auto _ : state)
        for (const auto& name : n.names)
            benchmark::DoNotOptimize(
                n.baseline->Count(WordsConvert::ShieldConvet(std::u16string_view(name))));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n.names.size()));
}

// Copies a mixed CJK and Latin buffer back into place every iteration, normalising it when normalise is set.
void CopyBuffer(benchmark::State& state, bool normalise) {
    std::mt19937 rng(7);
    std::u16string source(static_cast<size_t>(state.range(0)), u' ');
    for (auto& c : source)
        c = rng() % 2 ? Cjk(rng) : Latin(rng);
    std::u16string buffer = source;
    for (auto _ : state) {
        std::memcpy(buffer.data(), source.data(), source.size() * sizeof(char16_t));
        if (normalise) WordsConvert::ShieldConvet(std::span<char16_t>(buffer));
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size() * sizeof(char16_t)));
}

void BM_ShieldConvet(benchmark::State& state) {
    CopyBuffer(state, true);
}

void BM_CopyOnly(benchmark::State& state) {
    CopyBuffer(state, false);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t entries : {20000, 100000})
        for (int64_t units : {20, 200, 2000})
            b->Args({entries, units});
    b->ArgNames({"entries", "units"})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_AddTmpOnce)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddTmpPerWord)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadWordFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AhoCorasickScan)->Apply(Sizes);
BENCHMARK(BM_ShieldWord)->Apply(Sizes);
BENCHMARK(BM_AhoCorasickName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsNameValid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyOnly)->Arg(2000)->Arg(1 << 16);
BENCHMARK(BM_ShieldConvet)->Arg(2000)->Arg(1 << 16);

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_AddTmpPerWord", "BM_AddTmpOnce"},
                       {"BM_BuildIndex", "BM_ReadWordFile"},
                       {"BM_ShieldWord", "BM_AhoCorasickScan"},
                       {"BM_IsNameValid", "BM_AhoCorasickName"},
                       {"BM_ShieldConvet", "BM_CopyOnly"}});
}
