/*
 * Takes a sample of live objects on a button press and draws the stored result in every pass.
 * TakeSample measures the objects that the derived page's Objects() lists, sorts them, marks
 * neighbours that look alike and fills the totals; the drawing method then reads those fields.
 * Between presses the page shows the old figures, even if objects have since been created or
 * destroyed.
 */
#include "presentation/debugger/RuntimeMemoryInformationWindow.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "engine/text/Collator.h"
#include "engine/text/Format.h"
#include "engine/ui/ImGui.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using engine::text::Format;

namespace {

// The platform's culture-aware order, one collator a thread.
const engine::text::Collator& Collation() {
    static thread_local const engine::text::Collator collator("root");
    return collator;
}

std::string Marked(const std::string& text, bool highlight) {
    return highlight ? Format("<color=yellow>{0}</color>", text) : text;
}

}  // namespace

std::string RuntimeMemoryInformationWindowBase::GetSizeString(int64_t size) {
    if (size < 1024) return Format("{0} Bytes", size);
    double s = static_cast<double>(size) / 1024;
    if (size < 1024LL * 1024) return Format("{0:F2} KB", s);
    s /= 1024;
    if (size < 1024LL * 1024 * 1024) return Format("{0:F2} MB", s);
    s /= 1024;
    if (size < 1024LL * 1024 * 1024 * 1024) return Format("{0:F2} GB", s);
    return Format("{0:F2} TB", s / 1024);
}

// Sizes are compared, not subtracted, since a 64-bit difference may not fit the int result.
int RuntimeMemoryInformationWindowBase::SampleComparer(const Sample& a, const Sample& b) {
    if (a.Size() != b.Size()) return a.Size() > b.Size() ? -1 : 1;
    if (int c = Collation().Compare(a.Type(), b.Type())) return c;
    return Collation().Compare(a.Name(), b.Name());
}

void RuntimeMemoryInformationWindowBase::TakeSample() {
    m_SampleTime = engine::clock::LocalNow();
    m_SampleSize = 0;
    m_DuplicateSampleSize = 0;
    m_DuplicateSimpleCount = 0;
    m_Samples.clear();

    // Sorted in SampleComparer's order through sort keys: a key is made once per name (a type's rank once per
    // type) into one block of bytes, and each comparison is then integer and byte comparisons instead of a
    // collation. Ties keep the walk's order (creation order).
    const engine::text::Collator& collator = Collation();
    std::vector<engine::Object*> objects = Objects();
    std::vector<Sample> samples;
    samples.reserve(objects.size());
    for (engine::Object* object : objects) {
        auto size = static_cast<int64_t>(object->RuntimeMemorySize());
        m_SampleSize += size;
        samples.emplace_back(object->Name(), object->SimpleName(), size);
    }
    // The map gathers the distinct type names, and the sorted list then gives each its place. With
    // Material and Texture2D the ranks are 0 and 1.
    std::map<std::string, uint32_t> typeRanks;  // type name -> its place in the collation order
    for (const Sample& s : samples)
        typeRanks.emplace(s.Type(), 0);
    {
        std::vector<std::string> types;
        for (const auto& [type, rank] : typeRanks)
            types.push_back(type);
        std::stable_sort(types.begin(), types.end(),
                         [&](const std::string& a, const std::string& b) { return collator.Less(a, b); });
        for (size_t i = 0; i < types.size(); ++i)
            typeRanks[types[i]] = static_cast<uint32_t>(i);
    }
    struct Entry {
        int64_t size;
        uint32_t typeRank;
        uint64_t prefix;  // the key's first eight bytes, big-endian (keys hold no zero byte)
        uint32_t offset, length;
        uint32_t index;
    };
    // Entries hold offsets into this block, not pointers, because it may move as it grows. A first
    // key of 5 bytes sits at offset 0 and the second starts at 5.
    std::string keys;
    std::vector<Entry> entries;
    entries.reserve(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        std::string key = collator.SortKey(samples[i].Name());
        // A key shorter than eight bytes is padded with zeros at the end: bytes 41 42 (hex) give
        // 4142000000000000, which sorts before any longer key starting with them.
        uint64_t prefix = 0;
        for (size_t b = 0; b < 8; ++b)
            prefix = prefix << 8 | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
        entries.push_back({samples[i].Size(), typeRanks[samples[i].Type()], prefix,
                           static_cast<uint32_t>(keys.size()), static_cast<uint32_t>(key.size()),
                           static_cast<uint32_t>(i)});
        keys += key;
    }
    std::sort(entries.begin(), entries.end(), [&keys](const Entry& a, const Entry& b) {
        if (a.size != b.size) return a.size > b.size;
        if (a.typeRank != b.typeRank) return a.typeRank < b.typeRank;
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        // Reached only when the prefixes are equal; the full keys then decide.
        if (int c = std::string_view(keys)
                        .substr(a.offset, a.length)
                        .compare(std::string_view(keys).substr(b.offset, b.length)))
            return c < 0;
        // std::sort is not stable, so the original index has to settle full ties.
        return a.index < b.index;
    });
    m_Samples.reserve(entries.size());
    // Each index appears in one entry, so no sample is moved from twice.
    for (const Entry& e : entries)
        m_Samples.push_back(std::move(samples[e.index]));

    // Only neighbours in the sorted list are compared. The first of a run stays unmarked and
    // uncounted: three alike of 2048 bytes highlight two, add 4096 to the duplicate size and 2 to
    // the count.
    for (size_t i = 1; i < m_Samples.size(); ++i) {
        const Sample& before = m_Samples[i - 1];
        Sample& sample = m_Samples[i];
        if (sample.Name() == before.Name() && sample.Type() == before.Type() &&
            sample.Size() == before.Size()) {
            sample.Highlight(true);
            m_DuplicateSampleSize += sample.Size();
            ++m_DuplicateSimpleCount;
        }
    }
}

void RuntimeMemoryInformationWindowBase::OnDrawScrollableWindow() {
    const std::string& n = m_TypeName;
    gui::Label(Format("<b>{0} Runtime Memory Information</b>", n));
    gui::BeginVertical("box");
    // The button comes before the test below, so the pass that takes the first sample also shows
    // it.
    if (gui::Button(Format("Take Sample for {0}", n), {gui::Height(30)})) TakeSample();
    // The time is tested, not the list: a sample that found no objects still gets its summary
    // line, with a count of 0. The early return has to close the box itself.
    if (!m_SampleTime) {
        gui::Label(Format("<b>Please take sample for {0} first.</b>", n));
        gui::EndVertical();
        return;
    }
    const engine::clock::LocalTime& t = *m_SampleTime;
    std::string when = engine::text::FormatDate(
        {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}, "yyyy-MM-dd HH:mm:ss");
    if (m_DuplicateSimpleCount > 0)
        gui::Label(Format("<b>{0} {1}s ({2}) obtained at {3}, while {4} {1}s ({5}) might be duplicated.</b>",
                          m_Samples.size(), n, GetSizeString(m_SampleSize), when, m_DuplicateSimpleCount,
                          GetSizeString(m_DuplicateSampleSize)));
    else
        gui::Label(Format("<b>{0} {1}s ({2}) obtained at {3}.</b>", m_Samples.size(), n,
                          GetSizeString(m_SampleSize), when));
    if (!m_Samples.empty()) {
        gui::BeginHorizontal();
        gui::Label(Format("<b>{0} Name</b>", n));
        gui::Label("<b>Type</b>", {gui::Width(240)});
        gui::Label("<b>Size</b>", {gui::Width(80)});
        gui::EndHorizontal();
    }
    // The summary covers the whole sample, the table only its top: 1000 samples draw 300 rows.
    size_t shown = std::min(m_Samples.size(), static_cast<size_t>(ShowSampleCount));
    for (size_t i = 0; i < shown; ++i) {
        const Sample& s = m_Samples[i];
        gui::BeginHorizontal();
        gui::Label(Marked(s.Name(), s.Highlight()));
        gui::Label(Marked(s.Type(), s.Highlight()), {gui::Width(240)});
        gui::Label(Marked(GetSizeString(s.Size()), s.Highlight()), {gui::Width(80)});
        gui::EndHorizontal();
    }
    gui::EndVertical();
}

}  // namespace VAvivozozo
