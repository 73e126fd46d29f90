#pragma once
// KVPublic::OlSdk::Plinth::HttpMethod: the request methods of the account web API client. Every operation of
// the account system uses GET; the others are named for the interface and refused by the request component.
namespace KVPublic::OlSdk::Plinth {

enum class HttpMethod { GET = 0, POST = 1, DELETE = 2 };

}  // namespace KVPublic::OlSdk::Plinth
