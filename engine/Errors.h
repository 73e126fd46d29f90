#pragma once
// The engine's exception hierarchy. A failure that the system reports "with a fixed text" is one of these,
// and what() is exactly that text.
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A caller passed a value the operation cannot accept.
class ArgumentError : public Error {
public:
    using Error::Error;
};

// A required argument was not given (empty or absent). what() is "Value cannot be null. (Parameter
// '<name>')", and ParamName() is the name alone (which some callers use for a whole sentence).
class MissingArgumentError : public ArgumentError {
public:
    explicit MissingArgumentError(std::string paramName)
        : ArgumentError("Value cannot be null. (Parameter '" + paramName + "')"),
          m_paramName(std::move(paramName)) {}
    const std::string& ParamName() const { return m_paramName; }

private:
    std::string m_paramName;
};

// The operation is not valid in the object's current state (not initialised, already running, ...).
class InvalidOperation : public Error {
public:
    using Error::Error;
};

// A file, folder or stream operation failed.
class IoError : public Error {
public:
    using Error::Error;
};

// Outside data (a file, a reply, a packet) does not have the expected form.
class FormatError : public Error {
public:
    using Error::Error;
};

// The operation exists in the interface but this implementation does not offer it.
class NotImplemented : public Error {
public:
    using Error::Error;
};

// A named thing (object, class, entry point, asset) does not exist.
class NotFound : public Error {
public:
    using Error::Error;
};

}  // namespace engine
