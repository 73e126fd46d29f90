/*
 * Loads and edits word lists, works out the protected ranges of a text and scans the text for
 * words, sentences and forbidden numbers. The scans take their candidates from an index by first
 * units, compare them at each position and drop a hit that touches a protected range. Ranges are
 * inclusive pairs of 16-bit positions in the very text being scanned, so the steps that prepare a
 * text for them keep its length. No state is shared between checks except the face ranges, which
 * are read once.
 */
#include "services/wordfilter/CheckComon.h"

#include <algorithm>
#include <unordered_set>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Text.h"
#include "framework/sdk/PubFileLoader.h"
#include "services/wordfilter/Config.h"
#include "services/wordfilter/SpecialCode.h"

namespace KVPublic::WordsCheck {

namespace {

// The last position a RangeU16 can hold. Domains and faces beyond it get no range, since the casts
// to 16 bits would otherwise wrap round to the front of the text.
constexpr size_t kMaxPosition = 0xFFFF;

// Flags for a short list on the stack, a long one on the heap: the scans call this at many positions.
class Flags {
public:
    // Up to 32 flags fit on the stack, 33 or more go to the heap. Every flag starts as 1, meaning
    // still in the race.
    explicit Flags(size_t n) : data_(n <= sizeof(stack_) ? stack_ : (heap_.resize(n), heap_.data())) {
        std::fill(data_, data_ + n, char{1});
    }
    char& operator[](size_t i) { return data_[i]; }

private:
    char stack_[32];
    std::vector<char> heap_;
    // Must stay declared after heap_, because its initialiser resizes heap_, which has to be
    // constructed by then. It may point into this very object, so a copied Flags would refer to
    // the buffer of the other one.
    char* data_;
};

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The faces of Config::FaceRanges, read once, at the first use.
std::vector<RangeU16> ReadFaces() {
    std::vector<RangeU16> faces;
    for (const auto& part : engine::text::SplitText(Config::FaceRanges, '|')) {
        auto fields = engine::text::SplitText(part, ',');
        // A part that is not a pair is passed over without a message, such as the empty one after
        // a trailing "|".
        if (fields.size() != 2) continue;
        // std::stoi throws on text that is no number or does not fit an int. Caught for each part,
        // so one bad part does not cost the others.
        try {
            faces.push_back(
                {static_cast<uint16_t>(std::stoi(fields[0])), static_cast<uint16_t>(std::stoi(fields[1]))});
        } catch (const std::exception&) {
            engine::log::Error("Word filter: the face range \"" + part + "\" is not two numbers; skipped");
        }
    }
    return faces;
}

// Reads one field of a range text, with spaces allowed around the number. An empty field, a unit
// other than 0-9 or a value above 65535 throws; whole serves just for the message.
uint16_t Decimal16(std::u16string_view field, std::u16string_view whole) {
    while (!field.empty() && field.front() == u' ')
        field.remove_prefix(1);
    while (!field.empty() && field.back() == u' ')
        field.remove_suffix(1);
    uint32_t value = 0;
    bool ok = !field.empty();
    for (char16_t c : field) {
        // Tested after every digit, so value is at most 65535 * 10 + 9 before the loop stops and
        // cannot overflow 32 bits.
        if (!IsDigit(c) || (value = value * 10 + (c - u'0')) > 0xFFFF) {
            ok = false;
            break;
        }
    }
    if (!ok)
        throw engine::ArgumentError("The protected range text \"" + engine::text::Utf16ToUtf8(whole) +
                                    "\" holds \"" + engine::text::Utf16ToUtf8(field) +
                                    "\", which is not a decimal number of 16 bits");
    return static_cast<uint16_t>(value);
}

// Empty parts are kept and there is at least one part, so "3,5|" gives "3,5" and "". The parts are
// views and last no longer than the text.
std::vector<std::u16string_view> SplitAt(std::u16string_view text, char16_t sep) {
    std::vector<std::u16string_view> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(sep, from)) != std::u16string_view::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// Whether the text from i, spaces passed over, begins with the word.
bool BeginsSkippingSpaces(std::u16string_view text, size_t i, std::u16string_view word) {
    // With the word "ab", the text "a  b" matches as well as "ab". An empty word matches anywhere.
    for (char16_t w : word) {
        while (i < text.size() && text[i] == u' ')
            ++i;
        if (i >= text.size() || text[i] != w) return false;
        ++i;
    }
    return true;
}

// Masks `count` units of the text from i with "*", spaces passed over and kept; the position after the last.
size_t Mask(std::u16string& out, std::u16string_view text, size_t i, size_t count) {
    // Counts masked units, not positions: for "b a d x" from 0 with count 3 the result is "* * *
    // x" and the returned position is 5. Both strings must have the same length, as one index
    // serves both.
    size_t replaced = 0;
    while (replaced < count && i < text.size()) {
        if (text[i] != u' ') {
            out[i] = u'*';
            ++replaced;
        }
        ++i;
    }
    return i;
}

bool BlanksOnly(std::u16string_view s) {
    return !s.empty() && s.find_first_not_of(u" \t") == std::u16string_view::npos;
}

}  // namespace

std::vector<CheckComon::U16>& CheckComon::GetStringListFromFile(std::string_view strName,
                                                                std::vector<U16>& listIn, U16& fVersion) {
    listIn.clear();
    std::string path = Config::PathRelatePub + "/" + std::string(strName);
    auto lines = PubFileLoader::LoadLines(path);
    if (!lines) return listIn;
    listIn.reserve(lines->size());
    const bool noVersionLine = fVersion == u"-1";
    for (size_t i = 0; i < lines->size(); ++i) {
        U16 line = engine::text::Utf8ToUtf16((*lines)[i]);
        // Done before the tests below, so a line holding nothing but U+FEFF counts as empty and a
        // mark at the start of the file does not end up in the version.
        std::erase(line, u'\uFEFF');
        if (i == 0 && !noVersionLine) {
            fVersion = std::move(line);
            continue;
        }
        if (line.empty()) continue;
        if (BlanksOnly(line))
            engine::log::Warning("Word list " + path + ": line " + std::to_string(i + 1) +
                                 " holds only blanks and blocks every text with a blank");
        listIn.push_back(std::move(line));
    }
    return listIn;
}

// Extra files have no version line, hence "-1". A missing file gives an empty list.
std::vector<CheckComon::U16> CheckComon::GetExtraList(std::string_view strName) {
    std::vector<U16> list;
    U16 version = u"-1";
    GetStringListFromFile(strName, list, version);
    return list;
}

// All entries go to the white list, also those that were not in the list to begin with.
void CheckComon::MoveToWhite(std::vector<U16>& list, std::vector<U16>& white, std::span<const U16> entries) {
    RemoveFromList(list, entries);
    AddToList(white, entries);
}

void CheckComon::AddToList(std::vector<U16>& listNeedAdd, std::span<const U16> listAdd) {
    // Reserved first, so the views of the set stay valid while entries are appended.
    listNeedAdd.reserve(listNeedAdd.size() + listAdd.size());
    // Holds views, not copies. Just the additions are checked: duplicates already in listNeedAdd
    // stay, while one that occurs twice in listAdd is added once.
    std::unordered_set<U16View> have(listNeedAdd.begin(), listNeedAdd.end());
    for (const auto& e : listAdd)
        if (have.insert(e).second) listNeedAdd.push_back(e);
}

// Takes out the first equal entry for each one in listMove and keeps the order of the rest; an
// entry that is not found is passed over.
void CheckComon::RemoveFromList(std::vector<U16>& listNeedMove, std::span<const U16> listMove) {
    for (const auto& e : listMove)
        if (auto at = std::find(listNeedMove.begin(), listNeedMove.end(), e); at != listNeedMove.end())
            listNeedMove.erase(at);
}

// Prepares a list for IsContainListValue. Every entry goes into the index as literal text, those
// with "&" too, and the latter also become patterns filed under their first unit.
void CheckComon::CompileList(MatchList& out, std::span<const U16> list, std::string_view listName) {
    out.index.Init(list);
    out.patterns.clear();
    out.patternsByFirstUnit.clear();
    for (const auto& e : list) {
        // An entry of one or two units stays literal text, so "a&" does not become a pattern that
        // matches every "a".
        if (e.size() <= 2 || e.find(u'&') == U16::npos) continue;
        AmpPattern pattern(e);
        if (!pattern.Usable()) {
            engine::log::Warning("Word filter: the entry \"" + engine::text::Utf16ToUtf8(e) + "\" of " +
                                 std::string(listName) +
                                 " is only \"&\" and would match every text; left out");
            continue;
        }
        if (pattern.HasOperators())
            engine::log::Warning("Word filter: the entry \"" + engine::text::Utf16ToUtf8(e) + "\" of " +
                                 std::string(listName) +
                                 " holds pattern characters; they are matched as text");
        // The size before the push is the index the pattern is about to get. FirstUnit is read
        // here because it needs a usable pattern, and the next line moves the pattern away.
        out.patternsByFirstUnit[pattern.FirstUnit()].push_back(out.patterns.size());
        out.patterns.push_back(std::move(pattern));
    }
}

// Looks for literal entries at every position first, then for the "&" patterns, and stops at the
// first hit that no white phrase excuses. Spaces count as text here; ChatCheck removes them before
// the call.
bool CheckComon::IsContainListValue(U16View strIn, const MatchList& list, std::span<const U16> listWhite) {
    for (size_t p = 0; p < strIn.size(); ++p) {
        auto candidates =
            list.index.GetCandidates(strIn[p], p + 1 < strIn.size() ? strIn[p + 1] : DictStringList::kNoUnit);
        for (const U16* e : candidates.longer)
            if (strIn.substr(p).starts_with(*e) && !IsWhiteProtect(strIn, *e, listWhite)) return true;
        // Needs no comparison: the entry is one unit long and was looked up by that unit.
        if (candidates.single && !IsWhiteProtect(strIn, *candidates.single, listWhite)) return true;
    }
    // Only the patterns whose first part begins with a unit of the text can match; each unit asked once.
    if (list.patterns.empty()) return false;
    std::unordered_set<char16_t> asked;
    for (char16_t c : strIn) {
        auto at = list.patternsByFirstUnit.find(c);
        // The pattern lookup comes first, so units that begin no pattern are not put into the set.
        if (at == list.patternsByFirstUnit.end() || !asked.insert(c).second) continue;
        for (size_t k : at->second)
            if (list.patterns[k].SearchIn(strIn) && !IsWhiteProtectMatch(strIn, list.patterns[k], listWhite))
                return true;
    }
    return false;
}

CheckComon::U16 CheckComon::RemoveAll(U16View text, U16View what) {
    // An empty search text is found at every position without moving on, so the loop below would
    // never end.
    if (what.empty()) return U16(text);
    U16 out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at; (at = text.find(what, from)) != U16View::npos; from = at + what.size())
        out.append(text.substr(from, at - from));
    out.append(text.substr(from));
    return out;
}

// A white phrase excuses the key when it contains the key and no key is left once the phrase is
// removed from the text. With the key "bad" and the phrase "badge", the text "badge" passes, but
// "badge bad" does not. A single phrase has to account for every occurrence.
bool CheckComon::IsWhiteProtect(U16View strIn, U16View strKey, std::span<const U16> listWhite) {
    for (const auto& w : listWhite)
        if (!w.empty() && w.find(strKey) != U16::npos && RemoveAll(strIn, w).find(strKey) == U16::npos)
            return true;
    return false;
}

// Compiles strKey again on each call; a key made only of "&" matches nothing.
bool CheckComon::RegMatch(U16View strIn, U16View strKey) {
    return AmpPattern(strKey).SearchIn(strIn);
}

// The rule of IsWhiteProtect for patterns: the white phrase must itself match, and the text
// without it must not.
bool CheckComon::IsWhiteProtectMatch(U16View strIn, const AmpPattern& pattern,
                                     std::span<const U16> listWhite) {
    for (const auto& w : listWhite)
        if (!w.empty() && pattern.SearchIn(w) && !pattern.SearchIn(RemoveAll(strIn, w))) return true;
    return false;
}

// Finds the candidate that stands at the start of the text, with spaces passed over, or returns an
// empty string. All candidates advance together, one unit at a time, and drop out at their first
// mismatch; the loop ends early when none is left.
CheckComon::U16 CheckComon::GetShieldNum(U16View strIn, std::span<const U16> listIn) {
    // The candidates still in the race, by index (a local list: no state is shared between checks).
    Flags alive(listIn.size());
    size_t left = listIn.size();
    size_t k = 0;  // position in the text without spaces
    for (size_t i = 0; i < strIn.size() && left > 0; ++i) {
        char16_t c = strIn[i];
        if (c == u' ') continue;
        for (size_t j = listIn.size(); j-- > 0;) {
            if (!alive[j]) continue;
            const U16& cand = listIn[j];
            // Just an empty candidate can still be alive with too few units: a longer one has
            // returned or dropped out by the time its last unit was compared.
            if (cand.size() < k + 1) continue;
            if (cand[k] != c) {
                alive[j] = 0;
                --left;
                continue;
            }
            if (cand.size() == k + 1) {
                // A complete number counts only if the next unit that is not a space is no further
                // digit. The candidate "64" is found in "6 4x" but not in "645".
                size_t next = strIn.find_first_not_of(u' ', i + 1);
                if (next == U16View::npos || !SpecialCode::IsArabicNum(strIn[next])) return cand;
                alive[j] = 0;
                --left;
            }
        }
        ++k;
    }
    return {};
}

bool CheckComon::IsInRange(size_t iIn, std::span<const RangeU16> listRange) {
    for (const auto& r : listRange)
        if (r.Contains(static_cast<uint32_t>(iIn))) return true;
    return false;
}

// Whether some range lies wholly within begin..end. Together with IsInRange for both ends this
// finds every overlap: a range that touches the stretch covers its first position, covers its last
// one or lies inside.
bool CheckComon::IsContainsRange(size_t begin, size_t end, std::span<const RangeU16> listRange) {
    for (const auto& r : listRange)
        if (begin <= r.Begin && r.End <= end) return true;
    return false;
}

// The yes-or-no form of ShieldSpecialNum, which starts its runs with IsArabicNum instead of
// IsDigit.
bool CheckComon::IsHaveSpecialNum(U16View strIn, std::span<const RangeU16> listRgPtct) {
    const auto& bad = SpecialCode::ListBadNum();
    bool inRun = false;
    for (size_t i = 0; i < strIn.size(); ++i) {
        if (IsInRange(i, listRgPtct) || !SpecialCode::IsArabicNum(strIn[i])) {
            inRun = false;
            continue;
        }
        // Only the start of a run is tried, so a forbidden number in the middle of a longer one is
        // no hit.
        if (inRun) continue;
        U16 m = GetShieldNum(strIn.substr(i), bad);
        if (!m.empty()) {
            size_t last = i + m.size() - 1;
            if (!IsInRange(last, listRgPtct) && !IsContainsRange(i, last, listRgPtct)) return true;
        }
        inRun = true;
    }
    return false;
}

std::vector<RangeU16> CheckComon::GetProtectRange(U16View strIn, std::span<const U16> listDomains) {
    auto ranges = GetProtectComRange(strIn, listDomains);
    // The domains are passed on so that a "#" with digits inside one is not taken for a face code
    // as well.
    auto faces = GetProtectFaceRange(strIn, ranges);
    ranges.insert(ranges.end(), faces.begin(), faces.end());
    return ranges;
}

// The same race as in GetShieldNum, but spaces count as text, and a domain must be followed by the
// end of the text or a unit that IsProtectComOkAf accepts. A shorter domain that fails this drops
// out while longer ones go on.
CheckComon::U16 CheckComon::GetProcteCom(U16View strIn, std::span<const U16> listIn) {
    Flags alive(listIn.size());
    size_t left = listIn.size();
    for (size_t k = 0; k < strIn.size() && left > 0; ++k) {
        for (size_t j = listIn.size(); j-- > 0;) {
            if (!alive[j]) continue;
            const U16& cand = listIn[j];
            if (cand.size() < k + 1) continue;
            if (cand[k] != strIn[k]) {
                alive[j] = 0;
                --left;
            } else if (cand.size() == k + 1) {
                if (k + 1 == strIn.size() || SpecialCode::IsProtectComOkAf(strIn[k + 1])) return cand;
                alive[j] = 0;
                --left;
            }
        }
    }
    return {};
}

std::vector<RangeU16> CheckComon::GetProtectComRange(U16View strIn, std::span<const U16> listDomains) {
    std::vector<RangeU16> ranges;
    if (listDomains.empty()) return ranges;
    for (size_t s = 0; s < strIn.size();) {
        U16 domain = GetProcteCom(strIn.substr(s), listDomains);
        // For an empty domain at position 0 this wraps round; the value is used only after the
        // test that the domain is not empty.
        size_t last = s + domain.size() - 1;
        if (!domain.empty() && last <= kMaxPosition &&
            (s == 0 || SpecialCode::IsProtectComOkBf(strIn[s - 1]))) {
            ranges.push_back({static_cast<uint16_t>(s), static_cast<uint16_t>(last)});
            // Also steps over the unit after the domain, which GetProcteCom has already looked at.
            // A domain of 5 units at 0 gives the range 0 to 4, and the search goes on at 6.
            s += domain.size() + 1;
        } else {
            ++s;
        }
    }
    return ranges;
}

bool CheckComon::IsFace(int32_t faceIdx) {
    // Built at the first call and kept, so a later change of Config::FaceRanges has no effect.
    static const std::vector<RangeU16> lstFaceRange = ReadFaces();
    for (const auto& r : lstFaceRange)
        if (faceIdx >= r.Begin && faceIdx <= r.End) return true;
    return false;
}

std::vector<RangeU16> CheckComon::GetProtectFaceRange(U16View strIn, std::span<const RangeU16> listRange) {
    std::vector<RangeU16> faces;
    U16 t = ConverListRangeToSpace(strIn, listRange);
    // Keeps i at 65531 or below, so that i + 3, the end of a face with three digits, still fits 16
    // bits.
    const size_t n = std::min(t.size(), kMaxPosition - 2);
    for (size_t i = 0; i + 1 < n;) {
        if (t[i] != u'#' || t[i + 1] < u'1' || t[i + 1] > u'9') {
            ++i;
            continue;
        }
        int32_t number = t[i + 1] - u'0';
        // k is the number of digits in the longest face number so far, of at most three. With
        // faces 1 to 50, "#123" gives k = 2, since 1 and 12 are faces and 123 is not, and the
        // range covers "#12". If no number is a face, k stays 0 and the range holds the "#" alone.
        size_t k = IsFace(number) ? 1 : 0;
        if (i + 2 < t.size() && IsDigit(t[i + 2])) {
            number = number * 10 + (t[i + 2] - u'0');
            if (IsFace(number)) k = 2;
            if (i + 3 < t.size() && IsDigit(t[i + 3])) {
                number = number * 10 + (t[i + 3] - u'0');
                if (IsFace(number)) k = 3;
            }
        }
        faces.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(i + k)});
        i += k + 1;
    }
    return faces;
}

// Reads "begin,end|begin,end" with both ends included. A text without "|" gives no ranges, so a
// single pair has to be written "3,5|". Parts without exactly two fields and pairs that run
// backwards are skipped, while a field that is no 16-bit number throws.
std::vector<RangeU16> CheckComon::ParseRange(U16View strRange) {
    std::vector<RangeU16> ranges;
    if (strRange.empty()) return ranges;
    auto parts = SplitAt(strRange, u'|');
    if (parts.size() < 2) return ranges;
    for (auto part : parts) {
        auto fields = SplitAt(part, u',');
        if (fields.size() != 2) continue;
        uint16_t begin = Decimal16(fields[0], strRange);
        uint16_t end = Decimal16(fields[1], strRange);
        if (end >= begin) ranges.push_back({begin, end});
    }
    return ranges;
}

CheckComon::U16 CheckComon::ConverListRangeToSpace(U16View strIn, std::span<const RangeU16> listRg) {
    U16 out(strIn);
    for (const auto& r : listRg)
        for (size_t i = r.Begin; i <= r.End && i < out.size(); ++i)
            out[i] = u' ';
    return out;
}

// The first match in list order wins, which is the longest when the list comes from
// DictStringList. The pointer refers to an element of listIn and lasts no longer than that list.
const CheckComon::U16* CheckComon::GetShieldWord(U16View strIn, std::span<const U16> listIn) {
    for (const U16& word : listIn)
        if (BeginsSkippingSpaces(strIn, 0, word)) return &word;
    return nullptr;
}

// Reads from strIn and writes to out, so a word already masked does not affect later comparisons.
// With the entry "bad", "b ad!" becomes "* **!" and the scan goes on at the "!".
CheckComon::U16 CheckComon::ShieldWords(U16View strIn, const DictStringList& sdt,
                                        std::span<const RangeU16> listRgPtct,
                                        const DictStringList* whiteIndex) {
    U16 out(strIn);
    for (size_t i = 0; i < strIn.size();) {
        if (IsInRange(i, listRgPtct)) {
            ++i;
            continue;
        }
        // Only the entries whose first two units stand here (spaces passed over) can match; in their order,
        // longest first, the first that matches is the one of the whole list.
        size_t next = strIn.find_first_not_of(u' ', i + 1);
        auto candidates =
            sdt.GetCandidates(strIn[i], next == U16View::npos ? DictStringList::kNoUnit : strIn[next]);
        if (candidates.Empty()) {
            ++i;
            continue;
        }
        const auto whites = whiteIndex ? whiteIndex->GetStringList(strIn[i]) : std::span<const U16>();
        // RemoeWhite: a white phrase that begins here protects every word it holds.
        auto protectedHere = [&](const U16& word) {
            for (const U16& w : whites)
                if (strIn.substr(i).starts_with(w) && w.find(word) != U16::npos) return true;
            return false;
        };
        const U16* match = nullptr;
        // The longer entries come before the one-unit entry. One that a white phrase protects is
        // passed over, so a shorter entry can still match here.
        for (const U16* word : candidates.longer)
            if (BeginsSkippingSpaces(strIn, i, *word) && !protectedHere(*word)) {
                match = word;
                break;
            }
        if (!match && candidates.single && BeginsSkippingSpaces(strIn, i, *candidates.single) &&
            !protectedHere(*candidates.single))
            match = candidates.single;
        if (!match) {
            ++i;
            continue;
        }
        size_t last = i + match->size() - 1;
        // A match that touches a protected range is given up whole; no shorter entry is tried at
        // this position.
        if (IsInRange(last, listRgPtct) || IsContainsRange(i, last, listRgPtct)) {
            ++i;
            continue;
        }
        i = Mask(out, strIn, i, match->size());
    }
    return out;
}

CheckComon::U16 CheckComon::ShieldSpecialNum(U16View strIn, std::span<const RangeU16> listRgPtct) {
    const auto& bad = SpecialCode::ListBadNum();
    U16 out(strIn);
    bool inRun = false;
    for (size_t i = 0; i < strIn.size();) {
        if (IsInRange(i, listRgPtct) || !IsDigit(strIn[i])) {
            inRun = false;
            ++i;
            continue;
        }
        if (inRun) {
            ++i;
            continue;
        }
        // Set before the number is tried, so after a failure the rest of the run is passed over:
        // "12389" is not searched again at "89".
        inRun = true;
        U16 m = GetShieldNum(strIn.substr(i), bad);
        if (!m.empty()) {
            size_t last = i + m.size() - 1;
            if (!IsInRange(last, listRgPtct) && !IsContainsRange(i, last, listRgPtct)) {
                // Go on at the unit right after the masked number, which ends the run: a number behind one
                // separator ("89x64") is tested too.
                i = Mask(out, strIn, i, m.size());
                continue;
            }
        }
        ++i;
    }
    return out;
}

// Tells whether a word stands in the text outside the protected ranges. It lowers the case itself
// and does not use ShieldConvet, so full-width and traditional forms are not folded to half-width
// and simplified ones.
bool CheckComon::IsHaveShieldWord(U16View strIn, const DictStringList& sdt,
                                  std::span<const RangeU16> listRgPtct) {
    U16 lower(strIn);
    for (char16_t& c : lower) {
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c | 0x20);
        } else if (c < 0xD800 || c > 0xDFFF) {
            U16 mapped = engine::text::Utf8ToUtf16(
                engine::text::SimpleLower(engine::text::Utf16ToUtf8(U16View(&c, 1))));
            // A mapping that does not come back as one unit is ignored; otherwise the positions
            // would no longer agree with listRgPtct.
            if (mapped.size() == 1) c = mapped[0];
        }
    }
    for (size_t i = 0; i < lower.size(); ++i) {
        if (IsInRange(i, listRgPtct)) continue;
        const U16* match = GetShieldWord(U16View(lower).substr(i), sdt.GetStringList(lower[i]));
        if (!match) continue;
        size_t last = i + match->size() - 1;
        // A match that touches a range does not end the search; the next position is tried.
        if (!IsInRange(last, listRgPtct) && !IsContainsRange(i, last, listRgPtct)) return true;
    }
    return false;
}

}  // namespace KVPublic::WordsCheck
