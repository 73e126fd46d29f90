// The memory pages: size texts, the sort order, duplicate marks and sums, and what a page draws before and
// after a sample.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "presentation/debugger/RuntimeMemoryInformationWindow.h"
#include "presentation/tests/DebuggerFixture.h"

namespace {

namespace gui = engine::imgui;
using VAvivozozo::RuntimeMemoryInformationWindow;
using VAvivozozo::RuntimeMemoryInformationWindowBase;
using VAvivozozo::Sample;

// Objects of kinds of their own, so that the engine's other objects stay out of the samples.
class Prop : public engine::Object {
public:
    using Object::Object;
};
// Derives from Prop, so a page for Prop collects it too, and two objects equal in name and size
// can still differ in type.
class BigProp : public Prop {
public:
    using Prop::Prop;
};
// The tests make no object of this kind, which gives a page an empty sample.
class Nothing : public engine::Object {};

class RuntimeMemoryTest : public debuggertest::DebuggerTest {
protected:
    // Makes an object that the fixture owns; the returned pointer is borrowed and dangles once
    // `objects` is cleared or pops it. The cast is sound because the element just added was made
    // as a T.
    template <class T = Prop>
    T* Make(const std::string& name, size_t size) {
        auto object = std::make_unique<T>(name);
        object->SetRuntimeMemorySize(size);
        objects.push_back(std::move(object));
        return static_cast<T*>(objects.back().get());
    }
    // One text per row, "name type size" with " *" for a highlighted one, so that a failed
    // comparison prints the whole order at once.
    static std::vector<std::string> Describe(const std::vector<Sample>& samples) {
        std::vector<std::string> out;
        for (const Sample& s : samples)
            out.push_back(s.Name() + " " + s.Type() + " " + std::to_string(s.Size()) +
                          (s.Highlight() ? " *" : ""));
        return out;
    }
    std::vector<std::unique_ptr<engine::Object>> objects;
};

TEST_F(RuntimeMemoryTest, SizesReadInTheLargestUnitBelow1024) {
    struct Case {
        int64_t size;
        std::string text;
    };
    // The unit changes exactly at a multiple of 1024: 1048575 is one byte short of 1 MB, stays in
    // KB and rounds up to 1024.00. TB is the last unit, so 1LL << 52 reads 4096.00 TB. Negative
    // sizes are below 1024 and stay in Bytes.
    const Case cases[] = {{-5, "-5 Bytes"},         {0, "0 Bytes"},         {1023, "1023 Bytes"},
                          {1024, "1.00 KB"},        {1536, "1.50 KB"},      {1048575, "1024.00 KB"},
                          {1048576, "1.00 MB"},     {3LL << 30, "3.00 GB"}, {5LL << 40, "5.00 TB"},
                          {1LL << 52, "4096.00 TB"}};
    for (const Case& c : cases)
        EXPECT_EQ(RuntimeMemoryInformationWindowBase::GetSizeString(c.size), c.text) << c.size;
}

TEST_F(RuntimeMemoryTest, SamplesSortLargestFirstThenByTypeAndNameAndMarkDuplicates) {
    Make("b", 10);
    Make("B", 10);
    Make("a", 10);
    Make<BigProp>("a", 10);  // another type: not a duplicate of "a"
    // Three objects alike in name, type and size: the first row stays unmarked and the other two
    // count as duplicates, which gives the count 2 and the size 2 * 64 = 128 below.
    Make("same", 64);
    Make("same", 64);
    Make("same", 64);
    Make("c", 100);
    RuntimeMemoryInformationWindow<Prop> page;
    EXPECT_EQ(page.TypeName(), engine::SimpleTypeName(typeid(Prop)));
    page.TakeSample();
    std::string big = engine::SimpleTypeName(typeid(BigProp)), prop = page.TypeName();
    // Culture-aware order: "a" < "b" < "B" (lower case first at equal letters), "BigProp" < "Prop".
    EXPECT_EQ(
        Describe(page.Samples()),
        (std::vector<std::string>{"c " + prop + " 100", "same " + prop + " 64", "same " + prop + " 64 *",
                                  "same " + prop + " 64 *", "a " + big + " 10", "a " + prop + " 10",
                                  "b " + prop + " 10", "B " + prop + " 10"}));
    EXPECT_EQ(page.SampleSize(), 100 + 3 * 64 + 4 * 10);
    EXPECT_EQ(page.DuplicateSimpleCount(), 2);
    EXPECT_EQ(page.DuplicateSampleSize(), 128);

    // The comparison the keys stand for.
    EXPECT_LT(RuntimeMemoryInformationWindowBase::SampleComparer(Sample("x", "T", 2), Sample("a", "T", 1)),
              0);
    // Size and type tie here, so the name decides. A plain byte comparison would fail this, since
    // 'B' (66) comes before 'b' (98).
    EXPECT_LT(RuntimeMemoryInformationWindowBase::SampleComparer(Sample("b", "T", 1), Sample("B", "T", 1)),
              0);
    EXPECT_EQ(RuntimeMemoryInformationWindowBase::SampleComparer(Sample("b", "T", 1), Sample("b", "T", 1)),
              0);

    // A new sample starts over; objects gone since keep their rows until then.
    objects.clear();
    EXPECT_EQ(page.Samples().size(), 8u);
    page.TakeSample();
    EXPECT_TRUE(page.Samples().empty());
    EXPECT_EQ(page.SampleSize(), 0);
    EXPECT_EQ(page.DuplicateSimpleCount(), 0);
}

TEST_F(RuntimeMemoryTest, ThePageShowsTheButtonThenTheSummaryAndTheRows) {
    auto textures = std::make_shared<RuntimeMemoryInformationWindow<engine::Texture>>();
    const std::string n = textures->TypeName();
    EXPECT_EQ(n, "Texture");
    Show(textures);
    Step();
    EXPECT_EQ(Texts(gui::ControlKind::Label),
              (std::vector<std::string>{"<b>Texture Runtime Memory Information</b>",
                                        "<b>Please take sample for Texture first.</b>"}));
    EXPECT_EQ(*Find("Take Sample for Texture")->height, 30);

    // The sizes add up to 5120 bytes, the 5.00 KB of the summary; the second "a" repeats the first
    // and accounts for the 2.00 KB of possible duplicates.
    for (auto [name, size] : {std::pair{"a", 2048}, {"a", 2048}, {"b", 1024}}) {
        auto texture = std::make_unique<engine::Texture2D>();
        texture->Name(name);
        texture->SetRuntimeMemorySize(size);
        objects.push_back(std::move(texture));
    }
    // The textures exist before the click because the sample is taken when the button is handled,
    // and the Step after it draws the result.
    script.Click("Take Sample for Texture");
    Step();
    const std::string type = engine::SimpleTypeName(typeid(engine::Texture2D));
    // After the title and summary come three header labels, then three labels per row. Each cell
    // of a duplicate row has its own colour tag, and the type is that of the object, Texture2D,
    // not that of the page.
    EXPECT_EQ(
        Texts(gui::ControlKind::Label),
        (std::vector<std::string>{
            "<b>Texture Runtime Memory Information</b>",
            "<b>3 Textures (5.00 KB) obtained at 2024-05-01 13:05:09, while 1 Textures (2.00 KB) might be "
            "duplicated.</b>",
            "<b>Texture Name</b>", "<b>Type</b>", "<b>Size</b>", "a", type, "2.00 KB",
            "<color=yellow>a</color>", "<color=yellow>" + type + "</color>", "<color=yellow>2.00 KB</color>",
            "b", type, "1.00 KB"}));
    EXPECT_EQ(*Find("<b>Type</b>")->width, 240);
    EXPECT_EQ(*Find("<b>Size</b>")->width, 80);

    // Without duplicates the summary is shorter; without objects there is no header.
    objects.pop_back();
    // The first "a" is left, one texture of 2048 bytes with nothing to duplicate.
    objects.pop_back();
    script.Click("Take Sample for Texture");
    Step();
    EXPECT_TRUE(Drawn("<b>1 Textures (2.00 KB) obtained at 2024-05-01 13:05:09.</b>"));
    auto nothing = std::make_shared<RuntimeMemoryInformationWindow<Nothing>>();
    nothing->TakeSample();
    Show(nothing);
    Step();
    const std::string none = nothing->TypeName();
    // The summary adds a plain "s" to the type name whatever the count, as in "1 Textures" above.
    EXPECT_EQ(
        Texts(gui::ControlKind::Label),
        (std::vector<std::string>{"<b>" + none + " Runtime Memory Information</b>",
                                  "<b>0 " + none + "s (0 Bytes) obtained at 2024-05-01 13:05:09.</b>"}));
}

TEST_F(RuntimeMemoryTest, AtMost300RowsAreDrawnWhateverTheSampleHolds) {
    // The sizes run from 1000 to 1499 without ties, so the order is certain: rows "prop 499" down
    // to "prop 200" are drawn and "prop 199" is the first one left out.
    for (int i = 0; i < 500; ++i)
        Make("prop " + std::to_string(i), 1000 + i);
    auto page = std::make_shared<RuntimeMemoryInformationWindow<Prop>>();
    page->TakeSample();
    Show(page);
    Step();
    const std::string n = page->TypeName();
    // Count and size cover all 500 objects, 624750 bytes, and not just the rows drawn.
    EXPECT_TRUE(Drawn("<b>500 " + n + "s (" +
                      RuntimeMemoryInformationWindowBase::GetSizeString(page->SampleSize()) +
                      ") obtained at 2024-05-01 13:05:09.</b>"));
    // Each row opens one horizontal group, so counting the groups counts the rows. A group opened
    // elsewhere on the page would upset this sum.
    size_t rows = 0;
    for (const gui::Control& c : gui::LastPass())
        rows += c.kind == gui::ControlKind::BeginHorizontal;
    EXPECT_EQ(rows, 1u + RuntimeMemoryInformationWindowBase::ShowSampleCount);  // the header and 300 rows
    EXPECT_TRUE(Drawn("prop 499"));                                             // the largest first
    EXPECT_FALSE(Drawn("prop 199"));
}

}  // namespace
