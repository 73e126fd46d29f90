#pragma once
// The account web service on loopback, for the tests of the account clients and dialogs: one service with a
// main and a backup address (two HTTP servers on 127.0.0.1, free ports), answering the service's paths from a
// small stateful model, recording every request per address and path, and serving scripted faults in place
// of the model's answers (docs/formats.md, "Account web API", has the request form and example answers).
//
// - Model: accounts (password digest, activation, bound phone, maker-mail flag), the SMS codes issued per
//   key and per phone, the image-code keys, and a queue of device identifiers ("abcd1234efgh", then
//   "abcd1234efg2", "abcd1234efg3", ...) encoded as the service does ("0," and upper-case hexadecimal DES).
// - Requests: the query is split at "&" (empty pairs skipped), each pair at its first "=", and both halves
//   percent-decoded as UTF-8 ("+" stays "+"). Every request but the bare identifier request (no query) must
//   be signed: the pairs but "sign" sorted by name (ordinal), the path and then each name and value joined
//   without separators, the salt appended, lower-cased (Unicode simple mapping), MD5 as lower-case
//   hexadecimal. A missing or wrong "sign", or "signmode" other than "1", is {"code":-93}; a "gate" other
//   than the configured one {"code":10001}; a required parameter missing {"code":10000}.
// - Faults: per path (or every path) and per address (or both), a queue of scripted answers served before the
//   model is asked: any testkit::Reply (statuses, stalls, drips, truncation, a connection closed unanswered,
//   bodies of any kind); Refuse() closes an address's listener, so connecting is refused from then on.
//
// Thread-safe: tests change the model and read the recording while the servers answer. Never binds anything
// but 127.0.0.1; stops with the object.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testkit/HttpServer.h"

namespace testkit {

class AccountService {
public:
    struct Options {
        std::string salt = "SALT12345678";  // the signature salt of the test settings
        std::string gate = "G01";           // the project gate the clients must send
        std::string
            identifierKey;  // DES key of the identifiers (8 characters); "": the identifier key setting
        std::string smsCode = "123456";  // the code every SMS or voice request issues
        std::string imageCode = "ab12";  // the code every image shows
    };

    enum class Side { Main, Backup };

    // One request as the service read it.
    struct Call {
        Side side = Side::Main;
        std::string path;
        std::string query;                                       // raw, as sent
        std::vector<std::pair<std::string, std::string>> pairs;  // decoded, in arrival order
        std::optional<std::string> Param(std::string_view name) const;
        std::vector<std::string> Names() const;  // the pair names in order
    };

    struct Account {
        std::string passMd5;  // as the clients send "pass": 32 lower-case hexadecimal digits
        bool active = true;
        std::string phone;       // bound phone, "" for none
        bool makerMail = false;  // an account of the maker's own mail service (password reset by mail only)
    };

    AccountService();
    explicit AccountService(Options options);
    ~AccountService();
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    const Options& Settings() const;
    std::string MainUrl() const;    // "http://127.0.0.1:<port>"
    std::string BackupUrl() const;  // the backup address
    // Closes the address's listener: connecting there is refused from then on.
    void Refuse(Side side);

    // Scripted answers for `path` ("" for every path), served in order before the model, `times` each. A
    // path's own queue goes before the queue for every path. With a side, only requests to that address take
    // them.
    void Script(std::string path, Reply reply, int times = 1);
    void Script(Side side, std::string path, Reply reply, int times = 1);
    void ClearScripts();

    // Replies for scripts: a JSON text with status 200; a stall past every client's time-out (accept and
    // never answer until the service stops); a connection closed without a byte; a status with an HTML page.
    static Reply Json(std::string text);
    static Reply BlackHole();
    static Reply Unanswered();
    static Reply Status(int status);

    // The recording: every request in arrival order, for one path ("" for all) and one side (none: both).
    std::vector<Call> Calls(std::string_view path = {}, std::optional<Side> side = {}) const;
    std::size_t Count(std::string_view path, std::optional<Side> side = {}) const;
    void ClearCalls();

    // The model.
    void AddAccount(std::string acct, Account account);
    std::optional<Account> FindAccount(std::string_view acct) const;
    // Identifiers handed out next, before the default sequence goes on.
    void QueueIdentifiers(std::vector<std::string> uids);
    // The identifier reply for `uid`: "0," and the upper-case hexadecimal of its DES encryption.
    std::string EncodeIdentifier(std::string_view uid) const;

    // Switches of the model.
    struct Switches {
        bool omitSmsKey = false;       // send_smscode answers without "smskey"
        bool dropActiveData = false;   // isexist_acct answers a known account without "data"
        bool captchaRequired = false;  // reg_acct and get_pass_method ask for an image code first
    };
    void Set(Switches switches);
    // The code issued by the SMS and voice requests from now on (codes issued before stay as they were).
    void SetSmsCode(std::string code);

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

}  // namespace testkit
