/*
 * Answers address reads by looking up a named setting on the spot and wrapping its text in a list
 * of one, so a failed lookup surfaces at the read and not when the environment is constructed.
 */
#include "accounts/domain/Environments.h"

#include "framework/Secrets.h"

namespace KVPublic::DataCenter::Domain {

namespace {

std::vector<std::string> One(const char* setting) {
    return {VAvivozozo::Secrets::Get(setting)};
}

}  // namespace

std::vector<std::string> ExternalDevelop_CN::Urls() const {
    return One(EnvironmentSettings::kExternalDevelopCN);
}

std::vector<std::string> ExternalDevelop_TW::Urls() const {
    return One(EnvironmentSettings::kExternalDevelopTW);
}

// Uses a setting of its own, and the identifier request reads both lists before it starts, so a
// missing backup setting stops even the first attempt.
std::vector<std::string> ExternalDevelop_TW::BackupUrls() const {
    return One(EnvironmentSettings::kExternalDevelopTWBackup);
}

std::vector<std::string> InternalDevelop_CN::Urls() const {
    return One(EnvironmentSettings::kInternalDevelopCN);
}

std::vector<std::string> InternalDevelop_TW::Urls() const {
    return One(EnvironmentSettings::kInternalDevelopTW);
}

std::vector<std::string> Product_TW::Urls() const {
    return One(EnvironmentSettings::kProductTW);
}

// Its own list holding the same address as the main one.
std::vector<std::string> Product_TW::BackupUrls() const {
    return One(EnvironmentSettings::kProductTW);
}

}  // namespace KVPublic::DataCenter::Domain
