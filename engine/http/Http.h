#pragma once
// HTTP for the host, over libcurl: what its two ways of making a request share.
//
// - WebRequest (WebRequest.h): one request driven from the main thread. http::Pump() (called once a frame by
//   the frame loop, and by WebRequest::IsDone()) advances every request in flight without blocking and raises
//   completion callbacks. WebRequest and Pump() belong to the main thread.
// - HttpStream (HttpStream.h): a blocking GET for worker threads, read into the caller's buffer, abortable
//   from any thread.
//
// Rules common to both (docs/engine.md, "HTTP"): only http and https go over the network; TLS peers are
// always verified; redirects are followed up to five times and never from https to http; a connect time-out
// and a stall time-out always apply, even without a total time-out; a failed transfer is a network error, a
// response with status >= 400 an HTTP error.
#include <chrono>
#include <cstddef>
#include <string_view>

namespace engine::http {

// Redirects followed at most per request; one more ends it with a network error.
inline constexpr int kMaxRedirects = 5;
inline constexpr std::chrono::milliseconds kDefaultConnectTimeout{30000};
inline constexpr std::chrono::milliseconds kDefaultStallTimeout{30000};

// Whether a transfer now at `from` may follow a redirect to `to`: the target must be http or https, and a
// transfer that is on https never continues on plain http.
bool RedirectAllowed(std::string_view from, std::string_view to);

// Advances every WebRequest in flight without blocking and raises the completion callbacks that are due, on
// the calling (main) thread. Safe to call from inside a completion callback.
void Pump();

// HTTP's part of the engine's install (engine/EngineInstall.h): Pump() as a standing system at the start of
// every frame's message phase.
void Install();

// Requests sent and not yet complete (network and disk), for diagnostics and tests.
std::size_t InFlight();

}  // namespace engine::http
