#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <strings.h>
#include <unistd.h>

#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include "fuzz_targets.h"
#include "rt/ini.h"

namespace {

// The settings file's items as the INI library reads them, without regard
// to case, as the program reads them.
struct Items : CSimpleIniA {
    Items() : CSimpleIniA(false, false, false) {}
};

bool isChangedItem(const char* section, const char* key)
{
    return (strcasecmp(section, "COMPort") == 0 && strcasecmp(key, "COMPortNo") == 0) ||
           (strcasecmp(section, "DataLoggerSET") == 0 && strcasecmp(key, "SampleRate") == 0);
}

// A folder of this process alone for the file being rewritten, made on first
// use and removed when the process ends.
struct WorkFolder {
    std::string path;
    WorkFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/talverion_fuzz_XXXXXX";
        fuzzCheck(mkdtemp(path.data()) != nullptr, "work folder made");
    }
    ~WorkFolder() { std::filesystem::remove_all(path); }
};

const std::string& workFolder()
{
    static const WorkFolder folder;
    return folder.path;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every item of `before` but the two the program writes is in `after`, in the
// same section with the same value, and `after` holds nothing else but them.
void checkNothingElseChanged(const Items& before, const Items& after)
{
    int kept = 0;
    CSimpleIniA::TNamesDepend sections;
    before.GetAllSections(sections);
    for (const auto& section : sections) {
        CSimpleIniA::TNamesDepend keys;
        before.GetAllKeys(section.pItem, keys);
        for (const auto& key : keys) {
            if (isChangedItem(section.pItem, key.pItem))
                continue;
            const char* was = before.GetValue(section.pItem, key.pItem);
            const char* now = after.GetValue(section.pItem, key.pItem);
            if (!now || std::string(was) != now)
                std::fprintf(stderr, "[%s] %s = %s became %s\n", section.pItem, key.pItem, was, now ? now : "(gone)");
            fuzzCheck(now && std::string(was) == now, "an item the program did not change kept its value");
            ++kept;
        }
    }
    int total = 0;
    after.GetAllSections(sections);
    for (const auto& section : sections) {
        CSimpleIniA::TNamesDepend keys;
        after.GetAllKeys(section.pItem, keys);
        for (const auto& key : keys)
            total += isChangedItem(section.pItem, key.pItem) ? 0 : 1;
    }
    fuzzCheck(total == kept, "no item appeared that the program did not write");
}

// The program reads a line that opens a header and never closes it as a
// comment (the INI library would read the header's name on into the next
// line). The reference reading does the same, written out here on its own.
std::string asTheProgramReadsIt(const std::string& text)
{
    std::string out;
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && c != ' ' && c != '\t') {
            const std::size_t lineEnd = std::min(text.find('\r', i), text.find('\n', i));
            if (c == '[' && text.substr(i, lineEnd == std::string::npos ? std::string::npos : lineEnd - i).find(']') ==
                                std::string::npos)
                out += ';';
            lineStart = false;
        }
        out += c;
        if (c == '\r' || c == '\n')
            lineStart = true;
    }
    return out;
}

} // namespace

int fuzzSettingsFile(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = workFolder() + "/local.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    rt::IniText ini = rt::Ini_New(1);
    if (rt::Ini_ReadFromFile(ini, path) != 0) {
        rt::Ini_Dispose(ini); // not a settings file: the program says so and changes nothing
        return 0;
    }
    Items before;
    fuzzCheck(before.LoadData(asTheProgramReadsIt(text)) == SI_OK, "the INI library reads what the program read");

    // A port and a rate that no file holds, so that both are really written.
    rt::Ini_PutInt(ini, "COMPort", "COMPortNo", 17);
    rt::Ini_PutInt(ini, "DataLoggerSET", "SampleRate", 86401);
    fuzzCheck(rt::Ini_WriteToFile(ini, path) == 0, "settings file written");
    rt::Ini_Dispose(ini);

    Items after;
    fuzzCheck(after.LoadData(fileText(path)) == SI_OK, "the written file reads again");
    checkNothingElseChanged(before, after);
    fuzzCheck(std::string(after.GetValue("COMPort", "COMPortNo", "")) == "17", "port number written");
    fuzzCheck(std::string(after.GetValue("DataLoggerSET", "SampleRate", "")) == "86401", "sample rate written");
    return 0;
}
