// The C entry points of kgw (kgw.h): argument checks and queueing on the caller's thread, the network work
// in jobs on the worker.
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/Json.h"
#include "native/kgw/Http.h"
#include "native/kgw/Log.h"
#include "native/kgw/Settings.h"
#include "native/kgw/SpeedTest.h"
#include "native/kgw/Worker.h"
#include "native/kgw/kgw.h"

namespace {

using kgw::Log;
using kgw::Worker;

// Used on the caller's parameter as well as on the service's answer. A text that does not parse
// and valid JSON of another kind, such as [1], both give nullopt, so a caller that gets a value
// may look members up at once.
std::optional<engine::Json> ParseObject(std::string_view text) {
    auto j = engine::json::TryParse(text);
    if (!j || !j->is_object()) return std::nullopt;
    return j;
}

// An int32 member: its value, 0 when absent, nullopt when it is anything but a JSON integer within int32.
std::optional<int32_t> Int32Member(const engine::Json& o, const char* name) {
    auto it = o.find(name);
    if (it == o.end()) return 0;
    // Text such as 4294967296 is stored as an unsigned number and is compared here in 64 bits;
    // casting it first would turn it into 0 and let it pass.
    if (it->is_number_unsigned()) {
        uint64_t v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
        return static_cast<int32_t>(v);
    }
    // From parsed text only negative integers come this far with a value: -4 goes on to the range
    // test, while 3.5 and the text "8" give nullopt.
    if (!it->is_number_integer()) return std::nullopt;
    int64_t v = it->get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

// The token answer's "result" member as a decimal integer: 0 when absent, -3 when not decimal.
int32_t ResultOf(const engine::Json& answer) {
    auto it = answer.find("result");
    if (it == answer.end()) return 0;
    // A JSON number is held to int32 too, so -4 passes and 5000000000 becomes -3. 1.5 is neither
    // an integer nor a text and also ends as -3.
    if (it->is_number_integer()) {
        auto v = Int32Member(answer, "result");
        return v ? *v : -3;
    }
    if (!it->is_string()) return -3;
    const auto& s = it->get_ref<const std::string&>();
    int32_t v = 0;
    // from_chars stops at the first character that is not part of the number, so `end` is compared
    // with the end of the text: "7x" gives -3, not 7. A number too large for int32 sets `ec`.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return -3;
    return v;
}

// Starts from the failure pair, type 3 with the HTTP status, and changes it only for status 200. A
// 500 whose body is a valid answer therefore still reports 3 and 500 with empty data.
void TokenJob(std::string param, kgw::Settings settings, AccessRequestCallback cb, intptr_t userData,
              const std::atomic<bool>& abort) {
    Log::Progress("token request: POST " + settings.tokenUrl);
    kgw::HttpResult r = kgw::PostJson(settings.tokenUrl, param, settings.tokenTimeoutMs, abort);
    // An aborted transfer has status -1 as well; leaving here keeps a cancelled request from being
    // logged as a failure.
    if (abort.load()) return;
    int32_t type = 3, result = r.status;
    std::string data;
    if (r.status == 200) {
        auto answer = ParseObject(r.body);
        if (answer) {
            type = 2;
            result = ResultOf(*answer);
            data = std::move(r.body);
            // Kept before the callback runs, so a callback that calls AccessDelay finds this
            // answer. Another result leaves the earlier answer in place.
            if (result == 0) Worker::Instance().KeepAnswer(data);
        } else {
            result = -2;
        }
    }
    if (type == 2)
        Log::Progress("token request: answered, result " + std::to_string(result));
    else
        Log::Error("token request failed: " + std::to_string(result));
    // Deliver calls the lambda before it returns, so it may refer to locals; the text the callback
    // gets is valid only during the call.
    Worker::Instance().Deliver([&] { cb(type, result, data.c_str(), userData); });
}

// Measures the servers one after another. Four that accept a connection but never echo, at 10
// rounds of 1000 ms, take about 40 s.
void DelayJob(int32_t bsid, int32_t port, int times, int roundTimeoutMs, std::string answer,
              AccessDelayCallback cb, intptr_t userData, const std::atomic<bool>& abort) {
    auto parsed = ParseObject(answer);
    std::vector<kgw::SpeedCandidate> candidates;
    if (parsed) candidates = kgw::SpeedCandidates(*parsed);
    std::vector<std::optional<int>> delays;
    for (const auto& c : candidates) {
        if (abort.load()) return;
        // An unanswered server still gets an empty slot, as SpeedAnswer pairs the two lists by
        // index.
        delays.push_back(kgw::MeasureDelay(c, times, roundTimeoutMs, abort));
        Log::Progress("speed test: " + c.ip + ":" + c.port + " " +
                      (delays.back() ? std::to_string(*delays.back()) + " ms" : std::string("no answer")));
    }
    // A measurement cut short looks like a server without an answer, so the flag is read again
    // before a result is built.
    if (abort.load()) return;
    std::string info = kgw::SpeedAnswer(bsid, port, candidates, delays);
    if (info == "{}") Log::Error("speed test: no server answered");
    Worker::Instance().Deliver([&] { cb(info.c_str(), userData); });
}

// Only a status of exactly 200 counts as sent: 204 is logged as not sent. There is no second try.
void SendJob(std::string data, std::string url, int timeoutMs, const std::atomic<bool>& abort) {
    kgw::HttpResult r = kgw::PostJson(url, data, timeoutMs, abort);
    if (r.status == 200)
        Log::Progress("connect result sent");
    else
        Log::Error("connect result not sent: " + std::to_string(r.status));
}

}  // namespace

extern "C" {

int32_t AccessRequest(const char* jsonParam, AccessRequestCallback cb, intptr_t userData) {
    if (!jsonParam || !cb) return 0;
    auto param = ParseObject(jsonParam);
    if (!param) return 0;
    auto conf = param->find("conf");
    if (conf == param->end() || !conf->is_string()) return 0;
    auto settings = kgw::Settings::Load(conf->get<std::string>());
    if (!settings) {
        Log::Error("token request refused: settings file missing or unreadable");
        return -1;
    }
    if (settings->tokenUrl.empty()) {
        Log::Error("token request refused: no token address");
        return -2;
    }
    // The job owns copies of the text and the settings, since it may run after this call has
    // returned.
    bool queued = Worker::Instance().Submit(
        [param = std::string(jsonParam), s = *settings, cb, userData](const std::atomic<bool>& abort) {
            TokenJob(param, s, cb, userData, abort);
        });
    if (!queued) return -3;
    // Stored only once the job is queued, so a refused request leaves the settings that
    // AccessDelay and HttpSend use as they were.
    Worker::Instance().KeepSettings(*settings);
    return 1;
}

int32_t AccessDelay(const char* jsonParam, int32_t times, AccessDelayCallback cb, intptr_t userData) {
    if (!jsonParam || !cb || times <= 0) return 0;
    auto param = ParseObject(jsonParam);
    if (!param) return 0;
    auto bsid = Int32Member(*param, "bsid");
    auto port = Int32Member(*param, "port");
    if (!bsid || !port) return 0;
    // The answer is fixed when the job is queued: a token request still waiting ahead of it does
    // not change which servers are measured.
    auto answer = Worker::Instance().KeptAnswer();
    if (!answer) return -1;
    auto settings = Worker::Instance().KeptSettings();
    int roundTimeout = settings ? settings->roundTimeoutMs : 1000;
    int rounds = times > 100 ? 100 : times;
    bool queued = Worker::Instance().Submit([b = *bsid, p = *port, rounds, roundTimeout, a = *answer, cb,
                                             userData](const std::atomic<bool>& abort) {
        DelayJob(b, p, rounds, roundTimeout, a, cb, userData, abort);
    });
    return queued ? 1 : -3;
}

int32_t HttpSend(const char* data, int32_t len, int32_t type) {
    if (!data) return -1;
    if (type != 1) return 0;
    auto settings = Worker::Instance().KeptSettings();
    if (!settings || settings->resultUrl.empty()) return 0;
    // The result address has no time-out of its own; the token request's applies.
    bool queued = Worker::Instance().Submit(
        [d = std::string(data), url = settings->resultUrl,
         t = settings->tokenTimeoutMs](const std::atomic<bool>& abort) { SendJob(d, url, t, abort); });
    return queued ? 1 : -3;
}

void SetLogInfo(const char* dir, int32_t level) {
    Log::Configure(dir ? dir : "", level);
}

// The kept settings and answer survive, so AccessDelay can still be used afterwards.
int32_t AccessDestroy(void) {
    return Worker::Instance().Stop() ? 1 : 0;
}

const char* GetKGWVersion(void) {
    return "kgw 1.0";
}

}  // extern "C"
