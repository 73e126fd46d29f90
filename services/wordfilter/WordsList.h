#pragma once
// KVPublic::WordsCheck::WordsList: one word list of the registry (ShieldInfo): the entries of its file, which
// an update may replace, and temporary words that code adds and removes. Readers get the two in one list.
// Main thread only.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KVPublic::WordsCheck {

class WordsList {
public:
    explicit WordsList(std::string strName);

    // Loads the file FileName of the folder Config::PathRelatePub: its entries, and its version line as
    // FVersion and CurVersion (docs/formats.md, "Word-list file").
    void Init();

    // The file entries, then the temporary words, each in its own order (duplicates between the two stay).
    // One list, refilled on every read.
    const std::vector<std::u16string>& StringList();
    const std::u16string& VersionInf() const { return FVersion; }
    const std::u16string& CurrentVersion() const { return CurVersion; }
    const std::string& Name() const { return FileName; }

    // Replaces the file entries with a copy of listIn when it holds an entry and strVersion is not the
    // current one; FVersion keeps the version read from the file.
    void UpdateFileInfo(std::span<const std::u16string> listIn, std::u16string_view strVersion);

    // Empty words are ignored; a word is held once.
    void AddTmp(std::u16string_view word);
    void AddTmp(std::span<const std::u16string> words);
    void RemoveTmp(std::u16string_view word);
    void ClearTmp();
    void Save() {}  // nothing is saved

private:
    std::vector<std::u16string> listFromFile;
    std::vector<std::u16string> listTmp;
    std::vector<std::u16string> listTotal;
    std::string FileName;
    std::u16string FVersion;
    std::u16string CurVersion;
};

}  // namespace KVPublic::WordsCheck
