#pragma once
// Running the built programs as a user does, from the tools' tests: a command line through /bin/sh in a
// folder of the test's, with standard output and standard error kept apart, and standard error on a pipe or
// on a terminal (a pseudo-terminal, where the programs show progress).
#include <string>

namespace tooltest {

struct ToolResult {
    int status = -1;  // the exit status; 128 + the signal's number when a signal ended it
    std::string out;  // standard output
    std::string err;  // standard error (on a terminal: with its line ends as the terminal turns them)
};

// build/bin/<name>.
std::string Program(const std::string& name);

// Runs `command` in `folder` with standard input from /dev/null.
ToolResult RunIn(const std::string& folder, const std::string& command);
// The same with standard error on a terminal.
ToolResult RunOnTerminal(const std::string& folder, const std::string& command);

}  // namespace tooltest
