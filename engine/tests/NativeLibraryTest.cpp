/*
 * Exercises lazy binding of native functions: a NativeLibrary names a library, a NativeEntry names
 * a function in it, and the first call finds both. Functions come either from a table registered
 * in the process or from a shared library in the search folders. Folders and tables are shared by
 * the whole process, so the tests change them through guard objects that undo the change at the
 * end of the scope.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/Errors.h"
#include "engine/device/NativeLibrary.h"

namespace fs = std::filesystem;
using engine::NativeEntry;
using engine::NativeLibrary;

namespace {

const fs::path kLibFolder = fs::path(GH_BINARY_DIR) / "lib";

// Sets the search folders for one test and puts the previous ones back.
class SearchFolders {
public:
    // The old list is saved in the initialiser, before the body replaces it. Guards may nest,
    // since they are destroyed in reverse order and each puts back what it found.
    explicit SearchFolders(std::vector<fs::path> folders) : m_saved(NativeLibrary::SearchFolders()) {
        NativeLibrary::SearchFolders(std::move(folders));
    }
    ~SearchFolders() { NativeLibrary::SearchFolders(m_saved); }

private:
    std::vector<fs::path> m_saved;
};

// Registers a table for one test.
class Registered {
public:
    // The name is copied into m_name before the parameter is moved away, because the destructor
    // needs it to unregister.
    Registered(std::string name, NativeLibrary::Table table) : m_name(name) {
        NativeLibrary::Register(std::move(name), std::move(table));
    }
    ~Registered() { NativeLibrary::Unregister(m_name); }

private:
    std::string m_name;
};

// Returns the message so that tests can compare its wording. If nothing is thrown, the failure is
// recorded and an empty text returned; another exception type passes through and fails the test.
std::string NotFoundText(const std::function<void()>& call) {
    try {
        call();
    } catch (const engine::NotFound& e) {
        return e.what();
    }
    ADD_FAILURE() << "no engine::NotFound";
    return "";
}

TEST(NativeLibrary, LoadsFromSearchFoldersAtFirstCall) {
    SearchFolders folders({"/nonexistent-folder", kLibFolder});
    NativeLibrary lib("ghfixture");
    NativeEntry<int32_t(int32_t, int32_t)> add(lib, "ghfixture_add");
    NativeEntry<int32_t()> calls(lib, "ghfixture_calls");
    NativeEntry<const char*()> name(lib, "ghfixture_name");
    EXPECT_FALSE(lib.IsLoaded());
    int32_t before = calls();
    EXPECT_TRUE(lib.IsLoaded());
    EXPECT_EQ(add(2, 40), 42);
    EXPECT_EQ(add(-5, 5), 0);
    // The two add calls raise the counter by two, and reading it adds nothing. The check is
    // relative to the first reading because the counter lives in the library and may already hold
    // calls from earlier tests.
    EXPECT_EQ(calls(), before + 2);
    EXPECT_STREQ(name(), "ghfixture");
    EXPECT_EQ(add.Get(), lib.Symbol<int32_t(int32_t, int32_t)>("ghfixture_add"));
}

TEST(NativeLibrary, MissingEntryPointFailsAtItsCallNamingIt) {
    SearchFolders folders({kLibFolder});
    NativeLibrary lib("ghfixture");
    NativeEntry<void()> missing(lib, "ghfixture_missing");
    NativeEntry<int32_t(int32_t, int32_t)> add(lib, "ghfixture_add");
    EXPECT_EQ(NotFoundText([&] { missing(); }),
              "native library \"ghfixture\" has no entry point \"ghfixture_missing\"");
    EXPECT_EQ(add(1, 1), 2) << "the other entry points still work";
}

TEST(NativeLibrary, MissingLibraryFailsAtFirstCallNamingIt) {
    SearchFolders folders({kLibFolder});
    NativeLibrary lib("ghnosuchlibrary");  // constructing loads nothing, so nothing fails yet
    NativeEntry<void()> entry(lib, "anything");
    std::string text = NotFoundText([&] { entry(); });
    EXPECT_NE(text.find("native library \"ghnosuchlibrary\" not found (libghnosuchlibrary.so in " +
                        kLibFolder.string() + " and the system folders"),
              std::string::npos)
        << text;
    EXPECT_FALSE(lib.IsLoaded());
    // Found later, once the folder holding it is searched.
    fs::path folder = fs::temp_directory_path() / ("gh-native-" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    fs::create_directories(folder);
    fs::copy_file(kLibFolder / "libghfixture.so", folder / "libghnosuchlibrary.so",
                  fs::copy_options::overwrite_existing);
    // Nested inside the first guard: this one ends first and restores kLibFolder, then the outer
    // one restores the original list.
    SearchFolders later({folder});
    NativeEntry<int32_t(int32_t, int32_t)> add(lib, "ghfixture_add");
    // The same lib object that failed above must now load, so a failed search may not be
    // remembered as final.
    EXPECT_EQ(add(3, 4), 7);
    fs::remove_all(folder);
}

TEST(NativeLibrary, SkipsAFolderWhoseFileIsNotALibrary) {
    fs::path folder = fs::temp_directory_path() / ("gh-native-bad-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(folder / "libghfixture.so") << "not a shared library";
    SearchFolders folders({folder, kLibFolder});
    NativeLibrary lib("ghfixture");
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // argument.
    EXPECT_EQ((NativeEntry<int32_t(int32_t, int32_t)>(lib, "ghfixture_add")(1, 2)), 3);
    fs::remove_all(folder);
}

// The odd formula shows which function answered: for 1 and 2 this gives 102, the shared library's
// version 3.
int32_t FakeAdd(int32_t a, int32_t b) {
    return a * 100 + b;
}
const char* FakeName() {
    return "fake";
}

TEST(NativeLibrary, RegisteredTableComesFirst) {
    SearchFolders folders({kLibFolder});
    Registered reg("ghfixture", {{"ghfixture_add", NativeLibrary::Function(&FakeAdd)},
                                 {"ghfixture_name", NativeLibrary::Function(&FakeName)}});
    NativeLibrary lib("ghfixture");
    NativeEntry<int32_t(int32_t, int32_t)> add(lib, "ghfixture_add");
    NativeEntry<const char*()> name(lib, "ghfixture_name");
    NativeEntry<int32_t()> calls(lib, "ghfixture_calls");
    EXPECT_EQ(add(1, 2), 102);
    EXPECT_STREQ(name(), "fake");
    // The table is the library: what it lacks is missing, even though the shared library has it.
    EXPECT_EQ(NotFoundText([&] { calls(); }),
              "native library \"ghfixture\" has no entry point \"ghfixture_calls\"");
}

TEST(NativeLibrary, RegisteredTableWithoutAnyFile) {
    Registered reg("ghinprocess", {{"add", NativeLibrary::Function(&FakeAdd)}});
    NativeLibrary lib("ghinprocess");
    lib.Load();
    EXPECT_TRUE(lib.IsLoaded());
    EXPECT_EQ(lib.Symbol<int32_t(int32_t, int32_t)>("add")(2, 3), 203);
    EXPECT_THROW(lib.Lookup("sub"), engine::NotFound);
}

TEST(NativeLibrary, FirstCallsFromManyThreads) {
    SearchFolders folders({kLibFolder});
    NativeLibrary lib("ghfixture");
    NativeEntry<int32_t(int32_t, int32_t)> add(lib, "ghfixture_add");
    std::vector<std::jthread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            if (add(t, 1) != t + 1) wrong.fetch_add(1);
            // Comparing with a std::string checks the characters; two plain pointers would be
            // compared by address.
            if (lib.Symbol<const char*()>("ghfixture_name")() != std::string("ghfixture")) wrong.fetch_add(1);
        });
    }
    // Clearing joins the jthreads, so the count is final when read. It also ends them before wrong
    // is destroyed, which would otherwise happen first because wrong is declared after threads.
    threads.clear();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
