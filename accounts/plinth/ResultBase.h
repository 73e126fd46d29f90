#pragma once
// KVPublic::OlSdk::Plinth::ResultBase: the base of every result class, built from a reply
// (ResultContainer.h):
//
// - Error: the text under "error", none when it is absent, null or empty; when the object holds
//   "error_message", that value instead, whatever it is (an empty text too).
// - CallbackId: the text under "callback_id", none when absent.
// - A value under those keys that is not a text: an integer counts as its decimal text, anything else as
//   none; nothing raises.
// - RawResult and ResultDictionary as the container has them; Cancelled is always false.
//
// ToString gives "<full type name>\n<class>:\n\tError: ...\n\tRawResult: ..." ("null" for none); the listed
// raw text has the values under "mobile_password" and "orlan_password" masked (Utilities::MaskedJson).
// Derived classes add their own lines after these.
#include <optional>
#include <string>

#include "accounts/plinth/IResult.h"
#include "accounts/plinth/ResultContainer.h"
#include "accounts/plinth/Utilities.h"

namespace KVPublic::OlSdk::Plinth {

class ResultBase : public virtual IInternalResult {
public:
    explicit ResultBase(const ResultContainer& container);

    std::string ToString() const override;

    const std::optional<std::string>& Error() const override { return m_error; }
    void Error(std::optional<std::string> error) { m_error = std::move(error); }
    const std::optional<engine::Json>& ResultDictionary() const override { return m_resultDictionary; }
    void ResultDictionary(std::optional<engine::Json> map) { m_resultDictionary = std::move(map); }
    const std::string& RawResult() const override { return m_rawResult; }
    void RawResult(std::string text) { m_rawResult = std::move(text); }
    bool Cancelled() const override { return m_cancelled; }
    void Cancelled(bool cancelled) { m_cancelled = cancelled; }
    const std::optional<std::string>& CallbackId() const override { return m_callbackId; }
    void CallbackId(std::optional<std::string> id) { m_callbackId = std::move(id); }

    // A value under a result key as text: a text as it is, an integer as its decimal text, else none.
    static std::optional<std::string> TextOf(const engine::Json& value);

protected:
    // "KVPublic.OlSdk.Plinth.<ClassName()>".
    virtual std::string ClassName() const = 0;
    // Lines a derived class adds after Error and RawResult.
    virtual void AddProperties(TextMap& properties) const;

private:
    std::optional<std::string> m_error;
    std::optional<engine::Json> m_resultDictionary;
    std::string m_rawResult;
    bool m_cancelled = false;
    std::optional<std::string> m_callbackId;
};

}  // namespace KVPublic::OlSdk::Plinth
