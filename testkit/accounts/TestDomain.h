#pragma once
// The environment the account system's tests and benchmarks use: base addresses given by the caller (the
// doubles on 127.0.0.1); part of the test kit, never of the program.
#include <string>
#include <utility>
#include <vector>

#include "accounts/domain/Domain.h"

namespace accountstest {

class TestDomain : public KVPublic::DataCenter::Domain::Domain {
public:
    TestDomain(std::vector<std::string> urls, std::vector<std::string> backupUrls)
        : urls(std::move(urls)), backupUrls(std::move(backupUrls)) {}
    std::vector<std::string> Urls() const override { return urls; }
    std::vector<std::string> BackupUrls() const override { return backupUrls; }

    std::vector<std::string> urls, backupUrls;
};

}  // namespace accountstest
