#include "app/command_line.h"

#include <cstring>

#ifndef TALVERION_VERSION_TEXT
#define TALVERION_VERSION_TEXT "2.00"
#endif

namespace {

// One row per option: its long and short names, whether it takes a value,
// the line of --help, and what it does to the result. A new option is one
// more row here.
struct Option {
    const char* longName;
    const char* shortName; // nullptr when there is none
    const char* valueName; // nullptr for a switch; the option then takes no value
    const char* help;
    void (*apply)(CommandLine& cl, const std::string& value);
};

void showHelp(CommandLine& cl, const std::string&)
{
    cl.exitNow = true;
    cl.exitCode = 0;
    cl.out = commandLineUsage();
}

void showVersion(CommandLine& cl, const std::string&)
{
    cl.exitNow = true;
    cl.exitCode = 0;
    cl.out = programVersionText() + "\n";
}

const Option kOptions[] = {
    {"--help", "-h", nullptr, "show this help and exit", showHelp},
    {"--version", "-V", nullptr, "show the program's version and exit", showVersion},
};

const Option* findOption(const std::string& name)
{
    for (const Option& o : kOptions)
        if (name == o.longName || (o.shortName && name == o.shortName))
            return &o;
    return nullptr;
}

CommandLine usageError(const std::string& message)
{
    CommandLine cl;
    cl.exitNow = true;
    cl.exitCode = 2;
    cl.err = "TALVERION: " + message + "\n" + commandLineUsage();
    return cl;
}

} // namespace

const char* const kHeadlessUsage = "  TALVERION --download FILE [--port N | --device PATH] [--csv FILE]\n"
                                   "      downloads the logger without a window and writes FILE as Save does\n"
                                   "      (and the CSV file if asked); with no port the ports are searched as\n"
                                   "      Auto connect does.\n"
                                   "  TALVERION --convert IN.txt --csv OUT.csv\n"
                                   "      writes a saved record file as CSV.\n"
                                   "  Exit status: 0 done, 1 panel file missing or broken, 2 usage error,\n"
                                   "  3 no logger found, 4 download failed, 5 file not written,\n"
                                   "  6 record file to convert cannot be read.\n";

std::string programVersionText() { return std::string("TALVERION ") + TALVERION_VERSION_TEXT; }

std::string commandLineUsage()
{
    std::string text = "Usage: TALVERION [OPTION]... [FILE]\n"
                       "Reads a TALVERION data logger over a serial port and shows its recordings.\n"
                       "FILE, a record file saved by the program, is opened into set 1 after start-up.\n\n"
                       "Options:\n";
    for (const Option& o : kOptions) {
        std::string names = std::string("  ") + (o.shortName ? std::string(o.shortName) + ", " : "    ") + o.longName;
        if (o.valueName)
            names += std::string("=") + o.valueName;
        if (names.size() < 24)
            names.resize(24, ' ');
        else
            names += "  ";
        text += names + o.help + "\n";
    }
    text += "\nWithout a window:\n";
    text += kHeadlessUsage;
    return text;
}

CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine cl;
    bool optionsEnd = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
            files.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        // --name=value or --name value for options that take one.
        const std::size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = eq == std::string::npos ? a : a.substr(0, eq);
        const Option* o = findOption(name);
        if (!o)
            return usageError("unknown option " + a);
        std::string value;
        if (o->valueName) {
            if (eq != std::string::npos)
                value = a.substr(eq + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return usageError(name + " needs a value");
        } else if (eq != std::string::npos) {
            return usageError(name + " takes no value");
        }
        o->apply(cl, value);
        // The first option that answers at once wins, as the user sees it.
        if (cl.exitNow)
            return cl;
    }
    if (files.size() > 1)
        return usageError("one record file at a time");
    if (!files.empty()) {
        if (files[0].empty())
            return usageError("the file name is empty");
        cl.file = files[0];
    }
    return cl;
}

CommandLine parseCommandLine(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parseCommandLine(args);
}
