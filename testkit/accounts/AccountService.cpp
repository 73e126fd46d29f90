/*
 * Imitates the account web service with two HTTP servers, a main and a backup, in front of one
 * shared model of accounts, SMS codes and scripted replies. Both servers' callbacks enter
 * Impl::Answer, which records the call and lets a scripted reply win over the model; Model then
 * checks the path, the signature, the required parameters and last the account's state. Answer
 * holds the one mutex from the recording to the reply, so requests arriving at both servers are
 * handled one after the other. Tests prepare the state through the public methods and read the
 * recorded calls back.
 */
#include "testkit/accounts/AccountService.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>

#include "engine/Bytes.h"
#include "engine/assets/ImageCodec.h"
#include "engine/crypto/Crypto.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"

namespace testkit {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kIdentifierPath = "/mpf/ios_getidentifier";

// The parameters each path must carry (the clients' operation tables); a missing one is {"code":10000}.
const std::map<std::string, std::vector<std::string>, std::less<>>& Required() {
    // Also the list of known paths: Model answers -1000 for a path that is not here, so a new
    // operation needs an entry even when it has no required parameters.
    static const std::map<std::string, std::vector<std::string>, std::less<>> required = {
        {"/common/send_smscode", {"phone", "type"}},
        {"/common/checksms", {"smskey", "smscode"}},
        {"/urs/get_imgcode", {}},
        {"/urs/resend_active_mail", {"acct"}},
        {"/urs/get_pass_method", {"acct"}},
        {"/urs/modify_password_by_mobile", {"acct", "phone", "pass", "smscode"}},
        {"/urs/set_bind_phone", {"acct", "phone", "smskey", "smscode"}},
        {"/urs/isexist_acct", {"acct"}},
        {"/urs/get_pwd_by_mail", {"acct"}},
        {"/urs/reg_acct", {"acct", "pass"}},
        {kIdentifierPath, {}},
    };
    return required;
}

// The pairs of a raw query; nullopt when a half is not valid percent-encoding.
std::optional<Pairs> DecodeQuery(std::string_view query) {
    Pairs pairs;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty pieces are skipped, so "a=1&&b=2" gives two pairs.
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        // Decoding comes after the split, so an escaped separator stays part of its value:
        // "v=a%26b" is one pair with the value "a&b". A piece without "=" is a name with an empty
        // value.
        auto key = engine::text::PercentDecode(pair.substr(0, eq), false);
        auto value = engine::text::PercentDecode(
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), false);
        if (!key || !value) return std::nullopt;
        pairs.emplace_back(std::move(*key), std::move(*value));
    }
    return pairs;
}

// The first of several pairs with the same name wins. A name sent with an empty value gives an
// empty string, not nullopt, so it counts as present.
std::optional<std::string> Find(const Pairs& pairs, std::string_view name) {
    for (const auto& [k, v] : pairs)
        if (k == name) return v;
    return std::nullopt;
}

bool AllDigits(std::string_view s) {
    // The empty check is needed because all_of is true for an empty range.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Code(int64_t code) {
    return engine::json::Dump(engine::Json{{"code", code}});
}

std::string CodeData(int64_t code, engine::Json data) {
    return engine::json::Dump(engine::Json{{"code", code}, {"data", std::move(data)}});
}

// A picture for the image code: 120 × 38 pixels of stripes, as the PNG the service sends in Base64.
std::string CaptchaImage() {
    std::vector<engine::Color32> pixels(120 * 38);
    // Runs of 7 pixels, counted through the whole picture and not per row. The pattern repeats
    // every 14 pixels and 120 is 8 × 14 + 8, so each row starts 8 pixels further into it than the
    // row above.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i / 7) % 2 ? engine::Color32{20, 40, 160, 255} : engine::Color32{240, 240, 240, 255};
    return engine::text::Base64Encode(engine::image::EncodePng(120, 38, pixels));
}

// One reply waiting to be used once. Without a side it fits either server; entries made by one
// Script call share the same reply object.
struct Scripted {
    std::optional<AccountService::Side> side;
    std::shared_ptr<const Reply> reply;
};

}  // namespace

std::optional<std::string> AccountService::Call::Param(std::string_view name) const {
    return Find(pairs, name);
}

// Names in the order sent, with repeated ones kept, so a test can check the exact shape of a
// query.
std::vector<std::string> AccountService::Call::Names() const {
    std::vector<std::string> names;
    for (const auto& pair : pairs)
        names.push_back(pair.first);
    return names;
}

// The state behind both servers. It lives on the heap because the server callbacks keep a plain
// pointer to it. Its helpers take no lock themselves: those that touch changing state rely on
// Answer holding the mutex.
struct AccountService::Impl {
    Options options;
    HttpServer main, backup;

    mutable std::mutex mutex;
    std::map<std::string, std::deque<Scripted>, std::less<>> scripts;  // "" for every path
    std::vector<Call> calls;
    std::map<std::string, Account, std::less<>> accounts;
    std::map<std::string, std::string, std::less<>> smsCodes;  // by key and by phone
    int nextSmsKey = 1;
    int nextImageKey = 1;
    std::deque<std::string> uids;
    int nextUid = 1;
    Switches switches;

    std::shared_ptr<const Reply> Answer(Side side, const RecordedRequest& request) {
        Call call;
        call.side = side;
        call.path = request.path;
        call.query = request.query;
        // Decoded before the lock, as this touches only the request.
        std::optional<Pairs> pairs = DecodeQuery(request.query);
        if (pairs) call.pairs = *pairs;
        std::lock_guard lock(mutex);
        // Recorded before the reply is chosen, so scripted, refused and undecodable requests all
        // count; an undecodable one has its raw query but no pairs.
        calls.push_back(call);
        if (auto scripted = TakeScript(side, request.path)) return scripted;
        if (!pairs) return Body(Code(10001));
        return Body(Model(call));
    }

    // Takes the oldest entry that fits the side, first from the path's own queue and then from the
    // one for every path. Entries for the other side are passed over and stay: with a Backup entry
    // A ahead of an either-side entry B, a request to Main takes B and leaves A.
    std::shared_ptr<const Reply> TakeScript(Side side, std::string_view path) {
        for (std::string_view key : {path, std::string_view()}) {
            auto it = scripts.find(key);
            if (it == scripts.end()) continue;
            auto& queue = it->second;
            auto found = std::find_if(queue.begin(), queue.end(),
                                      [side](const Scripted& s) { return !s.side || *s.side == side; });
            // A path whose queue has nothing for this side still falls through to the queue for
            // every path.
            if (found == queue.end()) continue;
            // Copied out first, since the erase destroys the entry.
            std::shared_ptr<const Reply> reply = found->reply;
            queue.erase(found);
            return reply;
        }
        return nullptr;
    }

    static std::shared_ptr<const Reply> Body(std::string text) {
        auto reply = std::make_shared<Reply>(Json(std::move(text)));
        return reply;
    }

    std::string NextUid() {
        if (!uids.empty()) {
            std::string uid = uids.front();
            uids.pop_front();
            return uid;
        }
        // Queued identifiers do not advance this counter. The first generated one is
        // "abcd1234efgh", the second "abcd1234efg2"; from the tenth on they are 13 characters long
        // instead of 12.
        const int n = nextUid++;
        return n == 1 ? "abcd1234efgh" : "abcd1234efg" + std::to_string(n);
    }

    // An unknown key fails whatever the code. A match does not use the code up, so the same one
    // can pass checksms first and then the operation it was sent for.
    bool SmsMatches(const std::string& key, const std::string& code) const {
        auto it = smsCodes.find(key);
        return it != smsCodes.end() && it->second == code;
    }

    // The model's answer to a request whose pairs decoded.
    std::string Model(const Call& call) {
        const auto required = Required().find(call.path);
        // Comes before the signature check, so an unknown path gives -1000 even when unsigned.
        if (required == Required().end()) return Code(-1000);
        // The bare identifier request carries nothing; every other request is signed.
        if (call.path == kIdentifierPath && call.query.empty()) return EncodeIdentifier(NextUid());
        // Comes before the parameter check: an unsigned request that also lacks a parameter gets
        // -93, not 10000.
        if (auto refusal = CheckSignature(call)) return *refusal;
        if (call.path == kIdentifierPath) return EncodeIdentifier(NextUid());
        // Only presence is required; an empty value passes.
        for (const std::string& name : required->second)
            if (!call.Param(name)) return Code(10000);
        auto param = [&](std::string_view name) { return call.Param(name).value_or(""); };
        const std::string acct = param("acct");
        const auto account = accounts.find(acct);
        const bool known = account != accounts.end();

        if (call.path == "/common/send_smscode") {
            // Each sending gets a new key, K1, K2 and so on.
            const std::string key = "K" + std::to_string(nextSmsKey++);
            // The code is filed under the key and under the phone, because the operations differ:
            // checksms and set_bind_phone look it up by key, reg_acct by phone, and
            // modify_password_by_mobile by either.
            smsCodes[key] = options.smsCode;
            smsCodes[param("phone")] = options.smsCode;
            // omitSmsKey only leaves the key out of the reply; the code can still be matched
            // through the phone.
            return switches.omitSmsKey ? Code(0) : CodeData(0, {{"smskey", key}});
        }
        if (call.path == "/common/checksms")
            return Code(SmsMatches(param("smskey"), param("smscode")) ? 0 : 10101);
        if (call.path == "/urs/get_imgcode") return ImageCode(0);
        if (call.path == "/urs/isexist_acct") {
            if (!known) return Code(10300);
            if (switches.dropActiveData) return Code(0);
            return CodeData(0, {{"isactive", account->second.active ? 1 : 0}});
        }
        if (call.path == "/urs/reg_acct") {
            const bool byPhone = call.Param("phone").has_value();
            // A registration by phone skips the image code, since its vcode carries the SMS code
            // instead. For the others it is enough that vkey and vcode are present; their values
            // are not compared with anything.
            if (switches.captchaRequired && !byPhone && (!call.Param("vkey") || !call.Param("vcode")))
                return ImageCode(10001);
            // A taken name is reported before a wrong SMS code. The code depends on the form of
            // the name: "12345" gives 10303, a name with any other character 10301.
            if (known) return Code(AllDigits(acct) ? 10303 : 10301);
            if (byPhone && !SmsMatches(param("phone"), param("vcode"))) return Code(10101);
            // A phone registration stores its number on the account, so a later set_bind_phone
            // answers 10361, and the number counts towards the limit of accounts per phone there.
            accounts[acct] = Account{param("pass"), byPhone, byPhone ? param("phone") : "", false};
            return Code(0);
        }
        // An unknown account and one that is already active get the same 10353.
        if (call.path == "/urs/resend_active_mail") return Code(known && !account->second.active ? 0 : 10353);
        if (call.path == "/urs/get_pass_method") {
            // Asked for before the account is looked up, so an unknown name also gets the picture
            // first.
            if (switches.captchaRequired && (!call.Param("vkey") || !call.Param("vcode")))
                return ImageCode(10001);
            if (!known) return Code(10300);
            // Here the account name is sent back whole as the mail, unlike the shortened form
            // below.
            if (account->second.makerMail) return CodeData(10360, {{"email", acct}});
            engine::Json data = engine::Json::object();
            if (!account->second.phone.empty()) data["phone"] = MaskPhone(account->second.phone);
            // Keeps the first character and everything from the "@": "abc@host" becomes
            // "a***@host". An account with neither phone nor "@" gets an empty data object with
            // code 0.
            if (acct.find('@') != std::string::npos)
                data["email"] = acct.substr(0, 1) + "***" + acct.substr(acct.find('@'));
            return CodeData(0, std::move(data));
        }
        if (call.path == "/urs/modify_password_by_mobile") {
            if (!known) return Code(10300);
            if (account->second.phone != param("phone")) return Code(10357);
            // The key is optional on this path; without it the code is looked up by the phone,
            // which has just been matched with the account's own.
            if (!SmsMatches(call.Param("smskey").value_or(param("phone")), param("smscode")))
                return Code(10101);
            // The value is compared as the client sent it, and only after the SMS code has passed.
            // Asking for the present password changes nothing and gives 10327.
            if (account->second.passMd5 == param("pass")) return Code(10327);
            account->second.passMd5 = param("pass");
            return Code(0);
        }
        if (call.path == "/urs/get_pwd_by_mail") {
            if (!known) return Code(10300);
            return Code(acct.find('@') == std::string::npos ? 10356 : 0);
        }
        if (call.path == "/urs/set_bind_phone") {
            if (!known) return Code(10300);
            if (!account->second.phone.empty()) return Code(10361);
            // The account itself is not among those counted, as its own phone is still empty here.
            // With two holders of the number the binding goes on to the SMS check; with three it
            // is refused with 10363.
            const auto bound = std::count_if(accounts.begin(), accounts.end(),
                                             [&](const auto& a) { return a.second.phone == param("phone"); });
            if (bound >= 3) return Code(10363);
            if (!SmsMatches(param("smskey"), param("smscode"))) return Code(10101);
            account->second.phone = param("phone");
            return Code(0);
        }
        // Reached only by a path that is listed in Required but has no branch above.
        return Code(-1000);
    }

    // The service's refusal of a request's signature, gate or mode; none when they are right.
    std::optional<std::string> CheckSignature(const Call& call) const {
        const std::optional<std::string> sign = call.Param("sign");
        // A missing signmode is refused too, because an empty optional does not equal "1".
        if (!sign || call.Param("signmode") != "1") return Code(-93);
        std::vector<std::pair<std::string, std::string>> pairs;
        // The signature cannot cover itself. All other pairs are signed, signmode and gate
        // included.
        for (const auto& pair : call.pairs)
            if (pair.first != "sign") pairs.push_back(pair);
        // Stable, so pairs with the same name keep the order they were sent in and the signed text
        // stays well defined.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The path, then each name and value in name order without separators, then the salt:
        // b=2&a=1 on /urs/isexist_acct gives "/urs/isexist_accta1b2" plus the salt. The whole is
        // lower-cased before hashing, so the case of a value does not change the signature.
        std::string signing = call.path;
        for (const auto& [key, value] : pairs)
            signing += key + value;
        signing += options.salt;
        const auto digest = engine::crypto::Md5(engine::AsBytes(engine::text::SimpleLower(signing)));
        if (engine::text::HexLower(digest) != *sign) return Code(-93);
        // Checked after the signature, so a wrong or missing gate shows as 10001 only on a request
        // that is signed correctly.
        if (call.Param("gate") != options.gate) return Code(10001);
        return std::nullopt;
    }

    // The key is new each time but is not stored, and the picture is the same for every key.
    std::string ImageCode(int64_t code) {
        const std::string key = "V" + std::to_string(nextImageKey++);
        return CodeData(code, {{"vkey", key}, {"img", CaptchaImage()}});
    }

    static std::string MaskPhone(const std::string& phone) {
        // Shorter numbers would have the first three and last four digits overlap, so they are
        // returned whole. "12345678901" becomes "123****8901".
        if (phone.size() < 7) return phone;
        return phone.substr(0, 3) + "****" + phone.substr(phone.size() - 4);
    }

    // The reply to the identifier path is this bare text, not JSON: "0," and the encrypted
    // identifier in upper-case hex. A key given in the options takes the place of the stored
    // secret.
    std::string EncodeIdentifier(std::string_view uid) const {
        const std::string key = options.identifierKey.empty()
                                    ? VAvivozozo::Secrets::Get("AccountIdentifierKey")
                                    : options.identifierKey;
        return "0," + engine::text::HexUpper(
                          engine::crypto::DesEcbEncrypt(engine::AsBytes(key), engine::AsBytes(uid)));
    }
};

AccountService::AccountService() : AccountService(Options{}) {}

AccountService::AccountService(Options options) : m(std::make_unique<Impl>()) {
    m->options = std::move(options);
    // The callbacks hold the Impl, not this object. Options and both callbacks are in place before
    // either server starts, so the first request meets a finished state.
    Impl* impl = m.get();
    m->main.Respond([impl](const RecordedRequest& r) { return impl->Answer(Side::Main, r); });
    m->backup.Respond([impl](const RecordedRequest& r) { return impl->Answer(Side::Backup, r); });
    m->main.Start();
    m->backup.Start();
}

// The servers must stop here: they are declared first in Impl and so destroyed last, and a request
// still running would otherwise use a mutex and maps that are already gone.
AccountService::~AccountService() {
    m->main.Stop();
    m->backup.Stop();
}

const AccountService::Options& AccountService::Settings() const {
    return m->options;
}

std::string AccountService::MainUrl() const {
    return m->main.BaseUrl();
}

std::string AccountService::BackupUrl() const {
    return m->backup.BaseUrl();
}

// Nothing starts the server again, so this side stays down for the rest of the service's life. The
// shared model and the recorded calls remain for the other side.
void AccountService::Refuse(Side side) {
    (side == Side::Main ? m->main : m->backup).Stop();
}

// Queues the reply `times` times behind those already waiting for the path; an empty path fits
// every request. Once they are used up, the model answers again.
void AccountService::Script(std::string path, Reply reply, int times) {
    auto shared = std::make_shared<const Reply>(std::move(reply));
    std::lock_guard lock(m->mutex);
    for (int i = 0; i < times; ++i)
        m->scripts[path].push_back({std::nullopt, shared});
}

void AccountService::Script(Side side, std::string path, Reply reply, int times) {
    auto shared = std::make_shared<const Reply>(std::move(reply));
    std::lock_guard lock(m->mutex);
    for (int i = 0; i < times; ++i)
        m->scripts[path].push_back({side, shared});
}

void AccountService::ClearScripts() {
    std::lock_guard lock(m->mutex);
    m->scripts.clear();
}

Reply AccountService::Json(std::string text) {
    Reply reply;
    reply.body = std::move(text);
    reply.contentType = "application/json";
    return reply;
}

Reply AccountService::BlackHole() {
    Reply reply;
    reply.stallBeforeHead = std::chrono::hours(1);  // cut short when the service stops
    return reply;
}

Reply AccountService::Unanswered() {
    Reply reply;
    reply.closeUnanswered = true;
    return reply;
}

Reply AccountService::Status(int status) {
    Reply reply;
    reply.status = status;
    reply.body = "<html><body>" + std::to_string(status) + "</body></html>";
    reply.contentType = "text/html";
    return reply;
}

// Copies in order of arrival, so the result stays valid while new calls come in. An empty path or
// no side leaves that filter out.
std::vector<AccountService::Call> AccountService::Calls(std::string_view path,
                                                        std::optional<Side> side) const {
    std::lock_guard lock(m->mutex);
    std::vector<Call> out;
    for (const Call& call : m->calls)
        if ((path.empty() || call.path == path) && (!side || call.side == *side)) out.push_back(call);
    return out;
}

// Takes no lock of its own: Calls locks the mutex, and locking it twice on one thread would hang.
std::size_t AccountService::Count(std::string_view path, std::optional<Side> side) const {
    return Calls(path, side).size();
}

void AccountService::ClearCalls() {
    std::lock_guard lock(m->mutex);
    m->calls.clear();
}

// Replaces an account already there under the same name.
void AccountService::AddAccount(std::string acct, Account account) {
    std::lock_guard lock(m->mutex);
    m->accounts[std::move(acct)] = std::move(account);
}

std::optional<AccountService::Account> AccountService::FindAccount(std::string_view acct) const {
    std::lock_guard lock(m->mutex);
    auto it = m->accounts.find(acct);
    if (it == m->accounts.end()) return std::nullopt;
    return it->second;
}

// Added behind those still waiting; generated identifiers resume when the queue is empty.
void AccountService::QueueIdentifiers(std::vector<std::string> uids) {
    std::lock_guard lock(m->mutex);
    for (std::string& uid : uids)
        m->uids.push_back(std::move(uid));
}

// Needs no lock, because it reads only the identifier key from the options, which does not change
// after construction.
std::string AccountService::EncodeIdentifier(std::string_view uid) const {
    return m->EncodeIdentifier(uid);
}

// Replaces the whole set, so switches turned on by an earlier call do not carry over.
void AccountService::Set(Switches switches) {
    std::lock_guard lock(m->mutex);
    m->switches = switches;
}

// Applies to codes sent from now on; keys and phones already filed keep the code they were given.
void AccountService::SetSmsCode(std::string code) {
    std::lock_guard lock(m->mutex);
    m->options.smsCode = std::move(code);
}

}  // namespace testkit
