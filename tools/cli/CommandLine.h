#pragma once
// CommandLine: the command-line conventions that every program of the project follows (the tools and
// gamehost), on top of CLI11, so that a user who knows one program knows them all:
//
//   - options take their value as `--opt value` or `--opt=value` (`--opt=` is the empty value); `--` ends the
//     options, so what follows is an argument even when it starts with "-"; a single-value option given twice
//     keeps the last value;
//   - `-h`/`--help` prints the program's own help text on standard output and exits 0; `--version` prints
//     "PROG VERSION" and exits 0;
//   - a wrong use prints one line on standard error and exits 2 (kWrongUse), the same wording everywhere:
//         PROG: what is wrong (see PROG --help)
//     ("PROG COMMAND --help" for a command of a program of commands, "bundletool pack");
//   - a failure about a file prints one line naming the file once, with the reason (strerror, or the format's
//     own words):
//         PROG: FILE: reason
//
// A program builds one CommandLine, adds its options to App() (CLI11's own calls), calls Parse, checks
// Arguments() and runs its work inside Run, which turns what escapes into those lines.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The exit status of a wrong use, in every program.
inline constexpr int kWrongUse = 2;

// The version the programs print for --version.
std::string_view Version();

// A wrong use found by the program's own checks of its arguments; what() is the "what is wrong" part.
class WrongUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure about one file. what() is "FILE: reason".
class FileError : public std::runtime_error {
public:
    FileError(std::string file, std::string reason);
    const std::string& File() const { return m_file; }
    const std::string& Reason() const { return m_reason; }

private:
    std::string m_file, m_reason;
};

// The reason part of a message about `file` that may name the file already: the file helper's
// "<What> 'FILE': reason" gives "reason", and a message starting "FILE: " or "FILE " loses that start, so
// that the line names the file once. Any other message is the reason as it stands.
std::string ReasonFor(const std::string& file, const std::string& message);

// The whole content of a file; FileError with strerror's reason when it cannot be read (a folder included).
std::string ReadFile(const std::string& path);
// FileError with strerror's reason unless the path is a folder that exists ("Not a directory" for a file).
void CheckFolder(const std::string& path);
// FileError with strerror's reason unless the path is a file that can be opened for reading.
void CheckReadable(const std::string& path);

// Values of options, checked with the same words in every program; each throws WrongUse naming the option.
double Number(std::string_view option, const std::string& text, double min);
int64_t WholeNumber(std::string_view option, const std::string& text, int64_t min, int64_t max);

class CommandLine {
public:
    // `program` names every line; `help` is what -h/--help prints.
    CommandLine(std::string program, std::string help);
    // One command of a program of commands (`bundletool pack`): lines name the program, the pointer the
    // command's own help.
    CommandLine(std::string program, std::string command, std::string help);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    CLI::App& App() { return m_app; }
    const std::string& Program() const { return m_program; }

    // Adds -q/--quiet: no progress on standard error.
    void AddQuiet();
    bool Quiet() const { return m_quiet; }

    // Parses the arguments after the program's name. -h/--help and --version print and exit 0; a wrong use
    // (an unknown option, an option without its value, a value an option's check refuses) prints its line and
    // exits 2.
    void Parse(int argc, char** argv);
    void Parse(std::vector<std::string> args);
    // The arguments that are not options, in order.
    const std::vector<std::string>& Arguments() const { return m_arguments; }

    // For a program of commands: parses the program's own options (-h/--help, --version) and returns the
    // command word, one of `commands`, and the arguments after it; a missing or unknown command is a wrong
    // use.
    struct Command {
        std::string name;
        std::vector<std::string> args;
    };
    Command ParseCommand(int argc, char** argv, const std::vector<std::string>& commands);

    // The wrong-use line, and the exit with status 2.
    std::string WrongUseLine(const std::string& what) const;
    [[noreturn]] void Fail(const std::string& what) const;
    // Prints "PROG: FILE: reason" (the reason through ReasonFor).
    void ReportFile(const std::string& file, const std::string& reason) const;
    // Prints "PROG: message", or the file-error line for a message of the file helper's form.
    void Report(const std::string& message) const;

    // Runs the program's work and returns its status. What escapes it is reported: WrongUse as the wrong-use
    // line with status 2, FileError as its line and any other exception as Report does, both with `failure`.
    int Run(const std::function<int()>& work, int failure = 1) const;

private:
    void ParseWith(const std::function<void()>& parse);

    std::string m_program, m_command;
    CLI::App m_app;
    std::vector<std::string> m_arguments;
    bool m_quiet = false;
};

}  // namespace cli
