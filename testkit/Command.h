#pragma once
// Running a program from a test: a command line through /bin/sh, its standard output collected.
#include <string>
#include <string_view>

namespace testkit {

struct CommandResult {
    // The exit code; 128 + the signal's number when a signal ended it; -1 when the shell could not start.
    int status = -1;
    std::string out;  // standard output (add " 2>&1" to the command for standard error too)
};

CommandResult RunCommand(const std::string& command);

// `text` as one shell word, in single quotes.
std::string ShellQuoted(std::string_view text);

}  // namespace testkit
