#pragma once
// KVPublic::WordsCheck::CheckComon: the shared operations of the word filter: reading word-list files,
// merging lists, and the rules the name checker and the chat checker share. Static; main thread only; every
// text is UTF-16 and every position counts UTF-16 code units.
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/wordfilter/AmpPattern.h"
#include "services/wordfilter/DictStringList.h"
#include "services/wordfilter/RangeU16.h"

namespace KVPublic::WordsCheck {

class CheckComon {
public:
    using U16 = std::u16string;
    using U16View = std::u16string_view;

    // Reads the word-list file strName of the folder Config::PathRelatePub into listIn (cleared first). Line
    // 1 is the version, stored in fVersion, unless fVersion is "-1", which makes line 1 an entry; every
    // U+FEFF is removed; every other non-empty line is an entry as it stands. A file that gives no lines
    // leaves listIn empty and fVersion unchanged. An entry of blanks only is kept and logged as a warning (it
    // matches every text with a blank in it).
    static std::vector<U16>& GetStringListFromFile(std::string_view strName, std::vector<U16>& listIn,
                                                   U16& fVersion);
    // The entries of a file without a version line (read with the version "-1").
    static std::vector<U16> GetExtraList(std::string_view strName);
    // The entries leave the list (first occurrences) and join the white list (no duplicates).
    static void MoveToWhite(std::vector<U16>& list, std::vector<U16>& white, std::span<const U16> entries);
    // Appends each entry of listAdd, in order, that listNeedAdd does not hold yet.
    static void AddToList(std::vector<U16>& listNeedAdd, std::span<const U16> listAdd);
    // Removes from listNeedMove the first occurrence of each entry of listMove.
    static void RemoveFromList(std::vector<U16>& listNeedMove, std::span<const U16> listMove);

    // A list compiled once per list build for the list test: its entries by their first two units, and its
    // entries that hold "&" and are longer than 2 units as patterns. An entry of "&" only is left out as a
    // pattern and an entry with regular-expression operators is matched as text; each is logged once per
    // build, under listName.
    struct MatchList {
        DictStringList index;
        std::vector<AmpPattern> patterns;
        std::unordered_map<char16_t, std::vector<size_t>> patternsByFirstUnit;  // indices into patterns
    };
    static void CompileList(MatchList& out, std::span<const U16> list, std::string_view listName);

    // Whether the text holds an entry of the list that the white list does not protect: an entry as a
    // substring, or a pattern entry's match. The answer does not hang on the order of the entries, so the
    // substring test asks the index only for the entries that begin at each position of the text. An empty
    // entry (possible only through an update) matches nothing.
    static bool IsContainListValue(U16View strIn, const MatchList& list, std::span<const U16> listWhite);
    // A white entry holds the key, and the text without every occurrence of that entry no longer holds it.
    static bool IsWhiteProtect(U16View strIn, U16View strKey, std::span<const U16> listWhite);
    // The key's "&" pattern matches somewhere in the text.
    static bool RegMatch(U16View strIn, U16View strKey);
    // A white entry matches the pattern, and the text without every occurrence of that entry does not.
    static bool IsWhiteProtectMatch(U16View strIn, const AmpPattern& pattern, std::span<const U16> listWhite);

    // Whether the text holds a forbidden number (SpecialCode::ListBadNum) as a whole digit run, spaces
    // inside ignored, that touches no protected range.
    static bool IsHaveSpecialNum(U16View strIn, std::span<const RangeU16> listRgPtct);
    // The forbidden number of listIn the text begins with (spaces passed over), when no digit follows it; ""
    // otherwise.
    static U16 GetShieldNum(U16View strIn, std::span<const U16> listIn);
    static bool IsInRange(size_t iIn, std::span<const RangeU16> listRange);
    // One of the ranges lies wholly inside begin..end.
    static bool IsContainsRange(size_t begin, size_t end, std::span<const RangeU16> listRange);
    // The text with every occurrence of what removed, left to right.
    static U16 RemoveAll(U16View text, U16View what);

    // ---- The chat checker's scan (over normalised text)

    // The protected ranges of a message: the domains of listDomains (GetProtectComRange), then the face codes
    // outside them. Positions past 65535 are not protected (a range holds 16-bit positions).
    static std::vector<RangeU16> GetProtectRange(U16View strIn, std::span<const U16> listDomains);
    static std::vector<RangeU16> GetProtectComRange(U16View strIn, std::span<const U16> listDomains);
    // The shortest domain of listIn the text begins with that ends the text or is followed by "/", "、",
    // "。" or a Chinese character; "" when there is none.
    static U16 GetProcteCom(U16View strIn, std::span<const U16> listIn);
    // "#" with one to three digits that name a face (Config::FaceRanges), on the text with listRange blanked.
    static std::vector<RangeU16> GetProtectFaceRange(U16View strIn, std::span<const RangeU16> listRange);
    static bool IsFace(int32_t faceIdx);
    // The caller's ranges, "b,e|b,e...": none for "" or a text without "|"; a part that is not two fields, or
    // whose end lies before its begin, is skipped. A field that is not a decimal 16-bit number is an
    // engine::ArgumentError (the caller's own text).
    static std::vector<RangeU16> ParseRange(U16View strRange);
    // The text with every position of the ranges made a space.
    static U16 ConverListRangeToSpace(U16View strIn, std::span<const RangeU16> listRg);

    // Masks the index's words in the text with "*", longest match first at each position outside the
    // ranges, spaces inside a match passed over and kept; white phrases that begin where a word begins
    // protect the words they hold (whiteIndex: the white list by first unit).
    static U16 ShieldWords(U16View strIn, const DictStringList& sdt, std::span<const RangeU16> listRgPtct,
                           const DictStringList* whiteIndex);
    // The first of listIn, in order, that the text begins with when its spaces are passed over; none.
    static const U16* GetShieldWord(U16View strIn, std::span<const U16> listIn);
    // The text with each forbidden number (IsHaveSpecialNum's rule) masked with "*".
    static U16 ShieldSpecialNum(U16View strIn, std::span<const RangeU16> listRgPtct);
    // Whether the text, lower-cased by the simple Unicode mapping only, holds a word of the index outside
    // the ranges (no white list).
    static bool IsHaveShieldWord(U16View strIn, const DictStringList& sdt,
                                 std::span<const RangeU16> listRgPtct);
};

}  // namespace KVPublic::WordsCheck
