#pragma once
// VAvivozozo::RuntimeMemoryInformationWindow<T>: the debug console's memory page of one kind of engine
// object (every object for engine::Object). Its button takes a sample: every live object of the kind
// (inactive ones and assets outside scenes included) with its runtime memory size, sorted largest first,
// equal sizes by type name then name in the culture-aware order of the root locale; a sample with the name,
// type and size of the one before it is marked as a possible duplicate and summed. The page draws the summary
// and the first ShowSampleCount samples; sampling runs only on demand.
//
// The kind's name N is the simple name of T ("Texture", "GameObject", "Object"): the page's tab and its
// texts. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Object.h"
#include "engine/device/Clock.h"
#include "presentation/debugger/Sample.h"
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

// What the memory pages of every kind share.
class RuntimeMemoryInformationWindowBase : public ScrollableDebuggerWindowBase {
public:
    static constexpr int ShowSampleCount = 300;

    // Below 1024 "<n> Bytes" (negative sizes too); then KB, MB, GB and TB with two decimals ("1.00 KB").
    static std::string GetSizeString(int64_t size);
    // Negative when a sorts before b: larger size first, then type name, then name.
    static int SampleComparer(const Sample& a, const Sample& b);

    void TakeSample();

    const std::string& TypeName() const { return m_TypeName; }
    const std::vector<Sample>& Samples() const { return m_Samples; }
    // When the last sample was taken (local time); none before the first.
    const std::optional<engine::clock::LocalTime>& SampleTime() const { return m_SampleTime; }
    int64_t SampleSize() const { return m_SampleSize; }
    int64_t DuplicateSampleSize() const { return m_DuplicateSampleSize; }
    int DuplicateSimpleCount() const { return m_DuplicateSimpleCount; }

protected:
    explicit RuntimeMemoryInformationWindowBase(std::string typeName) : m_TypeName(std::move(typeName)) {}
    // Every live object of the page's kind.
    virtual std::vector<engine::Object*> Objects() const = 0;
    void OnDrawScrollableWindow() override;

private:
    std::string m_TypeName;
    std::optional<engine::clock::LocalTime> m_SampleTime;
    int64_t m_SampleSize = 0;
    int64_t m_DuplicateSampleSize = 0;
    int m_DuplicateSimpleCount = 0;
    std::vector<Sample> m_Samples;
};

template <class T>
class RuntimeMemoryInformationWindow final : public RuntimeMemoryInformationWindowBase {
public:
    RuntimeMemoryInformationWindow()
        : RuntimeMemoryInformationWindowBase(engine::SimpleTypeName(typeid(T))) {}

protected:
    std::vector<engine::Object*> Objects() const override {
        std::vector<T*> objects = engine::AllObjectsOfType<T>();
        return {objects.begin(), objects.end()};
    }
};

}  // namespace VAvivozozo
