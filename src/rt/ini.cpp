#include "rt/ini.h"

// Settings are plain ASCII; no wide-character conversion is wanted.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace rt {

struct IniObject {
    CSimpleIniCaseA ini{false, false, false};
};

namespace {

// SimpleIni writes LF on Linux; the settings file uses CR LF everywhere.
class CrLfWriter : public CSimpleIniCaseA::OutputWriter {
public:
    std::string text;
    void Write(const char* s) override
    {
        for (; *s; ++s) {
            if (*s == '\n' && (text.empty() || text.back() != '\r'))
                text += '\r';
            text += *s;
        }
    }
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

IniText Ini_New(int /*autoSort*/) { return new IniObject; }

void Ini_Dispose(IniText ini) { delete ini; }

int Ini_ReadFromFile(IniText ini, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return -2;
    // A settings file is text: a NUL byte means something else was put there.
    if (data.find('\0') != std::string::npos)
        return -3;
    ini->ini.Reset();
    return ini->ini.LoadData(data) == SI_OK ? 0 : -3;
}

int Ini_WriteToFile(IniText ini, const std::string& path)
{
    CrLfWriter out;
    if (ini->ini.Save(out, false) != SI_OK)
        return -1;
    // Every section is followed by an empty line, the last one too.
    if (out.text.size() < 4 || out.text.compare(out.text.size() - 4, 4, "\r\n\r\n") != 0)
        out.text += "\r\n";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return -2;
    const bool ok = std::fwrite(out.text.data(), 1, out.text.size(), f) == out.text.size();
    return (std::fclose(f) == 0 && ok) ? 0 : -3;
}

int Ini_NumberOfSections(IniText ini)
{
    CSimpleIniCaseA::TNamesDepend sections;
    ini->ini.GetAllSections(sections);
    int n = 0;
    for (const auto& s : sections)
        if (s.pItem && *s.pItem) // keys before the first section header are not a section
            ++n;
    return n;
}

int Ini_NumberOfItems(IniText ini, const std::string& section)
{
    const int n = ini->ini.GetSectionSize(section.c_str());
    return n < 0 ? 0 : n;
}

int Ini_GetPointerToRawString(IniText ini, const std::string& section, const std::string& key,
                              const char** value)
{
    const char* v = ini->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v)
        return 0;
    *value = v;
    return 1;
}

int Ini_GetInt(IniText ini, const std::string& section, const std::string& key, int* value)
{
    const char* v = nullptr;
    if (!Ini_GetPointerToRawString(ini, section, key, &v))
        return 0;
    while (isBlank(*v))
        ++v;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v, &end, 10);
    if (end == v || errno == ERANGE || n < INT_MIN || n > INT_MAX)
        return 0;
    while (isBlank(*end))
        ++end;
    if (*end != '\0')
        return 0;
    *value = static_cast<int>(n);
    return 1;
}

int Ini_PutInt(IniText ini, const std::string& section, const std::string& key, int value)
{
    return ini->ini.SetValue(section.c_str(), key.c_str(), std::to_string(value).c_str()) >= 0 ? 1 : 0;
}

} // namespace rt
