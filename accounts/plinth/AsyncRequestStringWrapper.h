#pragma once
// KVPublic::OlSdk::Plinth::IAsyncRequestStringWrapper and AsyncRequestStringWrapper: what the web API client
// starts its requests through. The wrapper starts one AsyncRequestString with reconnects at most 5
// (kMaxReconnectTimes), so an operation with reconnects makes at most 6 attempts. Main thread only.
#include <string>
#include <vector>

#include "accounts/plinth/AsyncRequestString.h"
#include "accounts/plinth/HttpMethod.h"

namespace KVPublic::OlSdk::Plinth {

class IAsyncRequestStringWrapper {
public:
    virtual ~IAsyncRequestStringWrapper() = default;
    virtual void Request(std::vector<std::string> urls, std::vector<std::string> backupUrls,
                         HttpMethod method, AsyncRequestString::FormData formData,
                         AsyncRequestString::Callback callback, int timeOut, bool enableReconnect) = 0;
};

class AsyncRequestStringWrapper : public IAsyncRequestStringWrapper {
public:
    static constexpr int kMaxReconnectTimes = 5;

    void Request(std::vector<std::string> urls, std::vector<std::string> backupUrls, HttpMethod method,
                 AsyncRequestString::FormData formData, AsyncRequestString::Callback callback, int timeOut,
                 bool enableReconnect) override;
};

}  // namespace KVPublic::OlSdk::Plinth
