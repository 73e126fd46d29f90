#include "presentation/debugger/RuntimeMemoryInformationWindow.h"

#include <algorithm>
#include <map>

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

    // Sorted by SampleComparer's order through sort keys made once per text (a type's once for all its
    // objects): each comparison is then a byte comparison instead of a collation.
    struct Keyed {
        Sample sample;
        const std::string* typeKey;
        std::string nameKey;
    };
    const engine::text::Collator& collator = Collation();
    std::map<std::string, std::string> typeKeys;
    std::vector<Keyed> keyed;
    std::vector<engine::Object*> objects = Objects();
    keyed.reserve(objects.size());
    for (engine::Object* object : objects) {
        auto size = static_cast<int64_t>(object->RuntimeMemorySize());
        m_SampleSize += size;
        std::string type = object->SimpleName();
        auto at = typeKeys.find(type);
        if (at == typeKeys.end()) at = typeKeys.emplace(type, collator.SortKey(type)).first;
        std::string nameKey = collator.SortKey(object->Name());
        keyed.push_back({Sample(object->Name(), std::move(type), size), &at->second, std::move(nameKey)});
    }
    // Stable, so that samples the order cannot tell apart stay in creation order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.sample.Size() != b.sample.Size()) return a.sample.Size() > b.sample.Size();
        if (int c = a.typeKey->compare(*b.typeKey)) return c < 0;
        return a.nameKey < b.nameKey;
    });
    m_Samples.reserve(keyed.size());
    for (Keyed& k : keyed)
        m_Samples.push_back(std::move(k.sample));

    for (size_t i = 1; i < m_Samples.size(); ++i) {
        const Sample& before = m_Samples[i - 1];
        Sample& sample = m_Samples[i];
        if (sample.Name() == before.Name() && sample.Type() == before.Type() && sample.Size() == before.Size()) {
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
    if (gui::Button(Format("Take Sample for {0}", n), {gui::Height(30)})) TakeSample();
    if (!m_SampleTime) {
        gui::Label(Format("<b>Please take sample for {0} first.</b>", n));
        gui::EndVertical();
        return;
    }
    const engine::clock::LocalTime& t = *m_SampleTime;
    std::string when = engine::text::FormatDate({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond},
                                                "yyyy-MM-dd HH:mm:ss");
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
