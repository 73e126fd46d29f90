#pragma once
// KVPublic::OlSdk::Plinth::OrlanLogger: the account system's logger. Every line of the account system goes
// through the one IOrlanLogger in Instance(), which starts as a DebugLogger: Log writes a plain engine line
// in debug builds only (engine::Device().debugBuild), Info a plain line, Warn an engine warning and Error an
// engine error. Each level has a composite-format form ("{0}", engine/text/Format.h); a format that does not
// fit its arguments logs the bare format with a note instead of failing the caller.
//
// Nothing secret is written here: callers pass masked texts (Utilities::EncodeOrlanAccount, "******" for
// passwords and codes). Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "engine/text/Format.h"

namespace KVPublic::OlSdk::Plinth {

class IOrlanLogger {
public:
    virtual ~IOrlanLogger() = default;
    virtual void Log(std::string_view text) = 0;
    virtual void Info(std::string_view text) = 0;
    virtual void Warn(std::string_view text) = 0;
    virtual void Error(std::string_view text) = 0;
};

class DebugLogger : public IOrlanLogger {
public:
    void Log(std::string_view text) override;
    void Info(std::string_view text) override;
    void Warn(std::string_view text) override;
    void Error(std::string_view text) override;
};

class OrlanLogger {
public:
    static IOrlanLogger& Instance();
    // Replaces the logger; null restores a DebugLogger.
    static void SetInstance(std::shared_ptr<IOrlanLogger> logger);

    static void Log(std::string_view text) { Instance().Log(text); }
    static void Info(std::string_view text) { Instance().Info(text); }
    static void Warn(std::string_view text) { Instance().Warn(text); }
    static void Error(std::string_view text) { Instance().Error(text); }

    template <class A, class... Rest>
    static void Log(std::string_view format, const A& a, const Rest&... rest) {
        Instance().Log(Compose(format, {engine::text::FormatArg(a), engine::text::FormatArg(rest)...}));
    }
    template <class A, class... Rest>
    static void Info(std::string_view format, const A& a, const Rest&... rest) {
        Instance().Info(Compose(format, {engine::text::FormatArg(a), engine::text::FormatArg(rest)...}));
    }
    template <class A, class... Rest>
    static void Warn(std::string_view format, const A& a, const Rest&... rest) {
        Instance().Warn(Compose(format, {engine::text::FormatArg(a), engine::text::FormatArg(rest)...}));
    }
    template <class A, class... Rest>
    static void Error(std::string_view format, const A& a, const Rest&... rest) {
        Instance().Error(Compose(format, {engine::text::FormatArg(a), engine::text::FormatArg(rest)...}));
    }

private:
    static std::string Compose(std::string_view format, std::initializer_list<engine::text::FormatArg> args);
};

}  // namespace KVPublic::OlSdk::Plinth
