/*
 * Parses arguments through CLI11 and turns whatever goes wrong, there or in the program's work,
 * into one line on standard error and an exit status. Parse and ParseCommand put the arguments
 * into the order CLI11 expects and go through ParseWith, which ends the process for help, version
 * and wrong use. The work then goes through Run, which maps exceptions to lines and returns a
 * status instead of exiting. The free checking functions throw WrongUse or FileError and print
 * nothing, so they belong inside Run. Options must be added to App() before parsing.
 */
#include "tools/cli/CommandLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Errors.h"
#include "engine/io/Files.h"

#ifndef GH_VERSION
#error "GH_VERSION must be defined by the build"
#endif

namespace cli {
namespace {

// "%g" keeps a bound short in messages: 1 is shown as "1" and 0.5 as "0.5", where std::to_string
// would give "1.000000".
std::string Shown(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The option an option-shaped argument names: "--window=3" names "--window".
std::string OptionName(const std::string& argument) {
    // Without a "=", find gives npos and substr returns the whole argument.
    return argument.substr(0, argument.find('='));
}

}  // namespace

std::string_view Version() {
    return GH_VERSION;
}

// The base class is initialised first, so the message is joined from both strings before they are
// moved into the members.
FileError::FileError(std::string file, std::string reason)
    : std::runtime_error(file + ": " + reason), m_file(std::move(file)), m_reason(std::move(reason)) {}

// With file "a.txt", "Cannot read 'a.txt': Permission denied" gives "Permission denied". The
// quoted form is searched for anywhere in the message, the two others only at its start. A reason
// already cut passes through unchanged, unless it names the file again.
std::string ReasonFor(const std::string& file, const std::string& message) {
    if (file.empty()) return message;
    const std::string quoted = "'" + file + "': ";
    if (size_t at = message.find(quoted); at != std::string::npos) return message.substr(at + quoted.size());
    if (message.starts_with(file + ": ")) return message.substr(file.size() + 2);
    if (message.starts_with(file + " ")) return message.substr(file.size() + 1);
    return message;
}

std::string ReadFile(const std::string& path) {
    try {
        return engine::files::ReadAllText(path);
    } catch (const engine::IoError& e) {
        throw FileError(path, ReasonFor(path, e.what()));
    }
}

// stat follows symbolic links, so a link to a folder passes.
void CheckFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw FileError(path, std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) throw FileError(path, std::strerror(ENOTDIR));
}

void CheckReadable(const std::string& path) {
    int fd;
    // A signal can interrupt open before it finishes; that is no failure of the file, so the call
    // is repeated.
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw FileError(path, std::strerror(errno));
    struct stat st {};
    // Opening a folder for reading succeeds on POSIX systems, so the type is checked separately.
    // The error is stored before close, which may overwrite errno.
    const int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    if (err) throw FileError(path, std::strerror(err));
}

double Number(std::string_view option, const std::string& text, double min) {
    char* end = nullptr;
    errno = 0;
    // strtod skips leading white space, so " 5" would otherwise be accepted.
    const bool blank = text.empty() || std::isspace(static_cast<unsigned char>(text[0]));
    const double v = blank ? NAN : std::strtod(text.c_str(), &end);
    // The order matters: for blank text end is still null, and testing blank first keeps it from
    // being read. "5x" fails because end stops at "x", "1e999" through ERANGE, and "inf" or "nan"
    // through isfinite.
    if (blank || *end || errno == ERANGE || !std::isfinite(v) || !(v >= min))
        throw WrongUse(std::string(option) + " needs a number of at least " + Shown(min) + ", not '" + text +
                       "'");
    return v;
}

int64_t WholeNumber(std::string_view option, const std::string& text, int64_t min, int64_t max) {
    char* end = nullptr;
    errno = 0;
    // Refuses "+5", " 5" and a lone "-", which strtoll or the eye might let through. "-x" passes
    // here, but strtoll then converts nothing and leaves end at the "-", so it is refused below.
    const bool digits = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) ||
                                          (text[0] == '-' && text.size() > 1));
    const long long v = digits ? std::strtoll(text.c_str(), &end, 10) : 0;
    if (!digits || *end || errno == ERANGE || v < min || v > max) {
        // A bound as large as a type's own is named only when the value passes it.
        const bool large = max >= INT32_MAX;
        // With bounds 1 and 100 the text is "from 1 to 100". With 1 and INT32_MAX, "0" is told "of
        // at least 1", while "3000000000" is told both bounds.
        const std::string range = !large ? "from " + std::to_string(min) + " to " + std::to_string(max)
                                  : digits && !*end && v > min ? "of at least " + std::to_string(min) +
                                                                     " and at most " + std::to_string(max)
                                                               : "of at least " + std::to_string(min);
        throw WrongUse(std::string(option) + " needs a whole number " + range + ", not '" + text + "'");
    }
    return v;
}

CommandLine::CommandLine(std::string program, std::string help)
    : CommandLine(std::move(program), {}, std::move(help)) {}

// m_app is initialised from m_program, which works because m_program is declared before it in the
// class; keep that order.
CommandLine::CommandLine(std::string program, std::string command, std::string help)
    : m_program(std::move(program)), m_command(std::move(command)), m_app(std::string(), m_program) {
    m_app.set_help_flag("-h,--help", "this text");
    m_app.set_version_flag("--version", m_program + " " + std::string(Version()));
    m_app.formatter_fn(
        [help = std::move(help)](const CLI::App*, const std::string&, CLI::AppFormatMode) { return help; });
    // Unknown options are collected and reported in the house's words, not thrown in CLI11's.
    m_app.allow_extras();
    // CLI11 copies these defaults into an option when it is added, so they are set here, before a
    // caller can reach App().
    m_app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void CommandLine::AddQuiet() {
    m_app.add_flag("-q,--quiet", m_quiet, "no progress on standard error");
}

// The handlers for help, version and mismatch come before ParseError, their base class, which
// would otherwise catch them all. WrongUse covers a check of the program's own that throws while
// CLI11 is parsing.
void CommandLine::ParseWith(const std::function<void()>& parse) {
    try {
        parse();
    } catch (const CLI::CallForHelp&) {
        const std::string text = m_app.help();
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::exit(std::fflush(stdout) == 0 ? 0 : 1);
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        std::exit(std::fflush(stdout) == 0 ? 0 : 1);
    } catch (const CLI::ArgumentMismatch& e) {
        // The one mismatch a value-taking option meets: its value is missing at the end.
        const std::string what = e.what();
        const std::string name = what.substr(0, what.find(':'));
        // The text before the first colon is taken as a name only if such an option exists;
        // otherwise CLI11's message is shown whole.
        if (m_app.get_option_no_throw(name)) Fail(name + " needs a value");
        Fail(what);
    } catch (const CLI::ParseError& e) {
        Fail(e.what());
    } catch (const WrongUse& e) {
        Fail(e.what());
    }
}

void CommandLine::Parse(int argc, char** argv) {
    // With argc 0 the range starts at argv itself and is empty, instead of starting past its end.
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    Parse(std::move(args));
}

void CommandLine::Parse(std::vector<std::string> args) {
    // "--opt=" gives the empty value (CLI11 alone would take the next argument for it).
    for (size_t i = 0; i < args.size() && args[i] != "--"; ++i)
        if (args[i].size() > 3 && args[i].starts_with("--") && args[i].find('=') == args[i].size() - 1) {
            args[i].pop_back();
            args.insert(args.begin() + static_cast<std::ptrdiff_t>(++i), std::string());
        }
    // Added here and not in the constructor, so that ParseCommand runs without it. CLI11 refuses a
    // second option of the same name, so Parse can be called once per object.
    m_app.add_option("ARGUMENTS", m_arguments);
    std::reverse(args.begin(), args.end());  // CLI11 takes them last first
    ParseWith([&] { m_app.parse(args); });
    for (const std::string& extra : m_app.remaining())
        if (extra != "--") Fail("unknown option '" + OptionName(extra) + "'");
}

CommandLine::Command CommandLine::ParseCommand(int argc, char** argv,
                                               const std::vector<std::string>& commands) {
    // Everything from the first argument that is not an option of the program's own is the command's.
    m_app.prefix_command();
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    std::reverse(args.begin(), args.end());
    ParseWith([&] { m_app.parse(args); });
    std::vector<std::string> rest = m_app.remaining();
    if (!rest.empty() && rest.front() == "--") rest.erase(rest.begin());
    if (rest.empty()) Fail("no command given");
    // A lone "-" is not treated as an option; it falls through to the unknown command message.
    if (rest.front().size() > 1 && rest.front()[0] == '-')
        Fail("unknown option '" + OptionName(rest.front()) + "'");
    if (std::find(commands.begin(), commands.end(), rest.front()) == commands.end())
        Fail("unknown command '" + rest.front() + "'");
    Command c;
    c.name = rest.front();
    // Handed on in the order typed; the command's own Parse does the reversing.
    c.args.assign(rest.begin() + 1, rest.end());
    return c;
}

std::string CommandLine::WrongUseLine(const std::string& what) const {
    const std::string help = m_command.empty() ? m_program : m_program + " " + m_command;
    return m_program + ": " + what + " (see " + help + " --help)\n";
}

// Standard output is flushed first so that earlier output comes before the error line. std::exit
// does not destroy local objects up the stack, so code inside Run should throw WrongUse when
// something must be cleaned up.
void CommandLine::Fail(const std::string& what) const {
    std::fflush(stdout);
    std::fputs(WrongUseLine(what).c_str(), stderr);
    std::exit(kWrongUse);
}

void CommandLine::ReportFile(const std::string& file, const std::string& reason) const {
    std::fprintf(stderr, "%s: %s: %s\n", m_program.c_str(), file.c_str(), ReasonFor(file, reason).c_str());
}

// For "Cannot read 'a.txt': No such file", open is 11 and close is 18, so the name is the 5
// characters from 13 and the reason starts at 21. Requiring only letters and spaces before the
// quote keeps other messages that happen to quote something out of the file form.
void CommandLine::Report(const std::string& message) const {
    // The failures of the engine's file helper (engine::files) read "Cannot <do> 'FILE': reason".
    const size_t open = message.find(" '");
    const size_t close = open == std::string::npos ? std::string::npos : message.find("': ", open + 2);
    const bool fileForm =
        message.starts_with("Cannot ") && close != std::string::npos &&
        std::all_of(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(open),
                    [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == ' '; });
    if (fileForm)
        ReportFile(message.substr(open + 2, close - open - 2), message.substr(close + 3));
    else
        std::fprintf(stderr, "%s: %s\n", m_program.c_str(), message.c_str());
}

// The specific handlers must stay above std::exception, from which both types derive. An exception
// of a type outside std::exception is not caught here.
int CommandLine::Run(const std::function<int()>& work, int failure) const {
    try {
        return work();
    } catch (const WrongUse& e) {
        std::fflush(stdout);
        std::fputs(WrongUseLine(e.what()).c_str(), stderr);
        return kWrongUse;
    } catch (const FileError& e) {
        ReportFile(e.File(), e.Reason());
    } catch (const std::exception& e) {
        Report(e.what());
    }
    return failure;
}

}  // namespace cli
