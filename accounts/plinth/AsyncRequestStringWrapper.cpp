/*
 * Forwards a request unchanged to AsyncRequestString, moving the address lists, form data and
 * callback along, and adds the fixed limit kMaxReconnectTimes, which a caller cannot choose and
 * which is passed even when enableReconnect is false.
 */
#include "accounts/plinth/AsyncRequestStringWrapper.h"

#include <utility>

namespace KVPublic::OlSdk::Plinth {

void AsyncRequestStringWrapper::Request(std::vector<std::string> urls, std::vector<std::string> backupUrls,
                                        HttpMethod method, AsyncRequestString::FormData formData,
                                        AsyncRequestString::Callback callback, int timeOut,
                                        bool enableReconnect) {
    AsyncRequestString::Request(std::move(urls), std::move(backupUrls), method, std::move(formData),
                                std::move(callback), timeOut, enableReconnect, kMaxReconnectTimes);
}

}  // namespace KVPublic::OlSdk::Plinth
