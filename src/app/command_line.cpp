#include "app/command_line.h"

#include <cstdlib>

#include "report/hookup.h"

#ifndef TALVERION_VERSION_TEXT
#define TALVERION_VERSION_TEXT "2.00"
#endif

namespace {

// One row per option: its long and short names, the name of its value
// (nullptr for a switch, which takes none), the line of --help, whether it
// asks for a run without a window, and what it does to the result: an empty
// text, or why the value is wrong. A new option is one more row here.
struct Option {
    const char* longName;
    const char* shortName; // nullptr when there is none
    const char* valueName;
    const char* help;
    bool headless;
    std::string (*apply)(CommandLine& cl, const std::string& value);
};

std::string showHelp(CommandLine& cl, const std::string&)
{
    cl.exitNow = true;
    cl.exitCode = 0;
    cl.out = commandLineUsage();
    return {};
}

std::string showVersion(CommandLine& cl, const std::string&)
{
    cl.exitNow = true;
    cl.exitCode = 0;
    cl.out = programVersionText() + "\n";
    return {};
}

// --download, --convert and --report name the task; a run does one of them.
std::string setTask(CommandLine& cl, HeadlessOptions::Task task, const std::string& file)
{
    if (!cl.task.recordFile.empty())
        return "only one --download, --convert or --report at a time";
    cl.task.task = task;
    cl.task.recordFile = file;
    return {};
}

std::string download(CommandLine& cl, const std::string& v) { return setTask(cl, HeadlessOptions::Download, v); }
std::string convert(CommandLine& cl, const std::string& v) { return setTask(cl, HeadlessOptions::Convert, v); }

std::string reportTask(CommandLine& cl, const std::string& v) { return setTask(cl, HeadlessOptions::Report, v); }

std::string reportPdf(CommandLine& cl, const std::string& v)
{
    cl.task.reportPdf = v;
    cl.task.reportOptionGiven = true;
    return {};
}

std::string reportJson(CommandLine& cl, const std::string& v)
{
    cl.task.reportJson = v;
    cl.task.reportOptionGiven = true;
    return {};
}

std::string reportLimits(CommandLine& cl, const std::string& v)
{
    cl.task.reportOptionGiven = true;
    auto parsed = report::parseLimits(v);
    if (!parsed)
        return "--limits " + v + ": " + parsed.error;
    cl.task.reportLimits = *parsed.value;
    return {};
}

// --occupied and --all-hours each replace the settings file's calendar.
std::string setOccupied(CommandLine& cl, const std::string& text)
{
    cl.task.reportOptionGiven = true;
    if (!cl.task.reportOccupied.empty())
        return "--occupied and --all-hours: only one of them, once";
    cl.task.reportOccupied = text;
    return {};
}

std::string reportOccupied(CommandLine& cl, const std::string& v)
{
    auto parsed = report::OccupiedHours::parse(v);
    if (!parsed)
        return "--occupied: " + parsed.error;
    return setOccupied(cl, parsed.value->text());
}

std::string reportAllHours(CommandLine& cl, const std::string&) { return setOccupied(cl, "all"); }

std::string csv(CommandLine& cl, const std::string& v)
{
    cl.task.csvFile = v;
    return {};
}

std::string device(CommandLine& cl, const std::string& v)
{
    cl.task.device = v;
    return {};
}

std::string port(CommandLine& cl, const std::string& v)
{
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (end == v.c_str() || *end != '\0' || n < 1 || n > 16)
        return "--port takes a port number from 1 to 16";
    cl.task.port = static_cast<int>(n);
    return {};
}

const Option kOptions[] = {
    {"--help", "-h", nullptr, "show this help and exit", false, showHelp},
    {"--version", "-V", nullptr, "show the program's version and exit", false, showVersion},
    {"--download", nullptr, "FILE", "download the logger without a window into FILE", true, download},
    {"--convert", nullptr, "FILE", "write the record file FILE as CSV (with --csv)", true, convert},
    {"--csv", nullptr, "FILE", "also write the set as CSV to FILE", true, csv},
    {"--port", nullptr, "N", "use port COMN (1 to 16) instead of searching", true, port},
    {"--device", nullptr, "PATH", "use the device PATH for the selected port", true, device},
    {"--report", nullptr, "FILE", "the ventilation report of the record file FILE", true, reportTask},
    {"--pdf", nullptr, "OUT", "write the report as PDF to OUT", true, reportPdf},
    {"--json", nullptr, "OUT", "write the report as JSON to OUT", true, reportJson},
    {"--limits", nullptr, "PPM,...", "the report's CO2 limits (default: the settings file's)", true, reportLimits},
    {"--occupied", nullptr, "HOURS", "the report's occupied hours, \"Mon-Fri 08:00-16:00\"", true, reportOccupied},
    {"--all-hours", nullptr, nullptr, "the report counts every hour as occupied", true, reportAllHours},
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
    cl.usageProblem = message;
    cl.err = "TALVERION: " + message + "\n" + commandLineUsage();
    return cl;
}

// A run without a window answers a wrong request with its own usage.
CommandLine headlessUsageError(const std::string& message)
{
    CommandLine cl;
    cl.exitNow = true;
    cl.exitCode = 2;
    cl.headless = true;
    cl.usageProblem = message;
    cl.err = "TALVERION: " + message + ".\nUsage:\n" + kHeadlessUsage;
    return cl;
}

// What a run without a window needs beyond its single options; the reason
// when the request cannot be run, else empty.
std::string headlessProblem(const CommandLine& cl, const std::vector<std::string>& files)
{
    const HeadlessOptions& o = cl.task;
    if (!files.empty())
        return "unknown argument " + files[0];
    if (o.recordFile.empty())
        return "--download FILE, --convert FILE or --report FILE is needed";
    if (o.task == HeadlessOptions::Report) {
        if (o.reportPdf.empty() && o.reportJson.empty())
            return "--report needs --pdf OUT or --json OUT";
        if (o.port != 0 || !o.device.empty() || !o.csvFile.empty())
            return "--report reads a file: --port, --device and --csv do not apply";
        return {};
    }
    if (o.reportOptionGiven)
        return "--pdf, --json, --limits, --occupied and --all-hours go with --report";
    if (o.port != 0 && !o.device.empty())
        return "--port and --device cannot be used together";
    if (o.task == HeadlessOptions::Convert && (o.port != 0 || !o.device.empty()))
        return "--convert reads a file: --port and --device do not apply";
    if (o.task == HeadlessOptions::Convert && o.csvFile.empty())
        return "--convert needs --csv FILE";
    return {};
}

} // namespace

const char* const kHeadlessUsage =
    "  TALVERION --download FILE [--port N | --device PATH] [--csv FILE]\n"
    "      downloads the logger without a window and writes FILE as Save does\n"
    "      (and the CSV file if asked); with no port the ports are searched as\n"
    "      Auto connect does.\n"
    "  TALVERION --convert IN.txt --csv OUT.csv\n"
    "      writes a saved record file as CSV.\n"
    "  TALVERION --report IN.txt [--pdf OUT.pdf] [--json OUT.json] [--limits 1000,1400,2000]\n"
    "            [--occupied \"Mon-Fri 08:00-16:00\" | --all-hours]\n"
    "      writes the ventilation report of a saved record file (one of --pdf\n"
    "      and --json at least); limits and hours default to the settings file.\n"
    "  Exit status: 0 done, 1 panel file missing or broken, 2 usage error,\n"
    "  3 no logger found, 4 download failed, 5 file not written,\n"
    "  6 record file to convert or report on cannot be read, or holds no\n"
    "  reading to report on, 7 only part of it converted or reported on.\n";

std::string programVersionText() { return std::string("TALVERION ") + TALVERION_VERSION_TEXT; }

std::string commandLineUsage()
{
    std::string text = "Usage: TALVERION [OPTION]... [FILE]\n"
                       "Reads a TALVERION data logger over a serial port and shows its recordings.\n"
                       "FILE, a record file saved by the program, is opened into set 1 after start-up.\n\n"
                       "Options:\n";
    for (const Option& o : kOptions) {
        if (o.headless)
            continue;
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
    text += "\nOptions of the runs without a window:\n";
    for (const Option& o : kOptions) {
        if (!o.headless)
            continue;
        std::string names = std::string("  ") + o.longName + (o.valueName ? std::string(" ") + o.valueName : "");
        if (names.size() < 24)
            names.resize(24, ' ');
        else
            names += "  ";
        text += names + o.help + "\n";
    }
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
            if (value.empty())
                return o->headless ? headlessUsageError(name + " needs a value") : usageError(name + " needs a value");
        } else if (eq != std::string::npos) {
            return usageError(name + " takes no value");
        }
        cl.headless = cl.headless || o->headless;
        if (const std::string problem = o->apply(cl, value); !problem.empty())
            return o->headless ? headlessUsageError(problem) : usageError(problem);
        // The first option that answers at once wins, as the user sees it.
        if (cl.exitNow)
            return cl;
    }
    if (cl.headless) {
        if (const std::string problem = headlessProblem(cl, files); !problem.empty())
            return headlessUsageError(problem);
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
