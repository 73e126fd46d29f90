#pragma once
// The server environments of the account web service that the scripts construct, each a Domain with only a
// constructor and its two lists. The suffix _CN names the mainland service, _TW the overseas one. The base
// addresses are settings of the application package (VAvivozozo::Secrets, docs/formats.md, "Secrets file"),
// read at every list read; the shape of each list is fixed:
//
//   ExternalDevelop_CN   1 HTTPS address, host name, default port        backups: the main list
//   ExternalDevelop_TW   1 plain-HTTP address, host name, default port   backups: 1 of its own, plain HTTP,
//                                                                        IPv4 literal, port 20701
//   InternalDevelop_CN   1 plain-HTTP address, private IPv4, port 20801  backups: the main list
//   InternalDevelop_TW   1 plain-HTTP address, the same host, port 20702 backups: the main list
//   Product_TW           1 HTTPS address, host name, default port        backups: 1, the main address
//
// "The main list" is whatever Urls returns (through the virtual read), so a backup attempt goes to the main
// address again. A missing setting is engine::NotFound naming it.
#include <string>
#include <vector>

#include "accounts/domain/Domain.h"

namespace KVPublic::DataCenter::Domain {

// The names of the settings holding the base addresses.
struct EnvironmentSettings {
    static constexpr const char* kExternalDevelopCN = "AccountExternalDevelopCNUrl";
    static constexpr const char* kExternalDevelopTW = "AccountExternalDevelopTWUrl";
    static constexpr const char* kExternalDevelopTWBackup = "AccountExternalDevelopTWBackupUrl";
    static constexpr const char* kInternalDevelopCN = "AccountInternalDevelopCNUrl";
    static constexpr const char* kInternalDevelopTW = "AccountInternalDevelopTWUrl";
    static constexpr const char* kProductTW = "AccountProductTWUrl";
};

class ExternalDevelop_CN : public Domain {
public:
    std::vector<std::string> Urls() const override;
    std::vector<std::string> BackupUrls() const override { return Urls(); }
};

class ExternalDevelop_TW : public Domain {
public:
    std::vector<std::string> Urls() const override;
    std::vector<std::string> BackupUrls() const override;
};

class InternalDevelop_CN : public Domain {
public:
    std::vector<std::string> Urls() const override;
    std::vector<std::string> BackupUrls() const override { return Urls(); }
};

class InternalDevelop_TW : public Domain {
public:
    std::vector<std::string> Urls() const override;
    std::vector<std::string> BackupUrls() const override { return Urls(); }
};

class Product_TW : public Domain {
public:
    std::vector<std::string> Urls() const override;
    std::vector<std::string> BackupUrls() const override;
};

}  // namespace KVPublic::DataCenter::Domain
