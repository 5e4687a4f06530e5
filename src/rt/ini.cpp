#include "rt/ini.h"

// Settings are plain ASCII; no wide-character conversion is wanted.
#define SI_NO_CONVERSION
// The INI library's code is compiled here, with the conversion above, rather
// than taken from its shared library: one library fewer to load at every
// start (about half a millisecond), and no second definition of the
// converter built with other settings.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "rt/whole_file.h"

// All of it, once, for the run-time and for whatever else links the run-time
// and reads INI files itself (the settings file's fuzz target).
template class CSimpleIniTempl<char, SI_GenericNoCase<char>, SI_ConvertA<char>>;

namespace rt {

// Section and key names are found without regard to case.
struct IniObject : CSimpleIniA {
    IniObject() : CSimpleIniA(false, false, false) {}
    // The comment block at the top of the file, which the INI library keeps
    // apart from the sections, and whether an empty line followed it.
    std::string fileComment;
    bool fileCommentSpaced = false;
};

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Comments are kept as read, possibly several lines joined by LF.
void putComment(std::string& out, const char* comment)
{
    if (!comment)
        return;
    for (const char* c = comment; *c; ++c) {
        if (*c == '\r')
            continue;
        if (*c == '\n')
            out += "\r\n";
        else
            out += *c;
    }
    out += "\r\n";
}

std::string leadingFileComment(const std::string& data, bool* spaced)
{
    *spaced = false;
    std::string block;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            *spaced = !block.empty();
            return block;
        }
        if (line[0] != ';' && line[0] != '#')
            return block;
        if (!block.empty())
            block += '\n';
        block += line;
        pos = end + 1;
    }
    return {};
}

// The settings file's own text form: "[Section]", "key = value" items, CR LF
// line ends, an empty line after each section; comments stay above the
// section or item they were written above, in the order of the file.
std::string serialize(const IniObject& ini)
{
    std::string out;
    if (!ini.fileComment.empty()) {
        putComment(out, ini.fileComment.c_str());
        if (ini.fileCommentSpaced)
            out += "\r\n";
    }
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    bool first = true;
    for (const auto& section : sections) {
        putComment(out, section.pComment);
        // The section without a name holds the keys above the first header;
        // anywhere else it stood under an explicit "[]", which is written
        // again, or its keys would join the section above them.
        if (*section.pItem)
            out += std::string("[") + section.pItem + "]\r\n";
        else if (!first)
            out += "[]\r\n";
        first = false;
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(section.pItem, keys);
        keys.sort(CSimpleIniA::Entry::LoadOrder());
        for (const auto& key : keys) {
            CSimpleIniA::TNamesDepend values;
            ini.GetAllValues(section.pItem, key.pItem, values);
            values.sort(CSimpleIniA::Entry::LoadOrder());
            for (const auto& value : values) {
                putComment(out, value.pComment);
                out += std::string(key.pItem) + " = " + value.pItem + "\r\n";
            }
        }
        out += "\r\n";
    }
    return out;
}

// A line that opens a section header but never closes it ("[Devices" with no
// "]") is no header; the INI library skips it, yet keeps reading the section
// name across the line end, so the keys below it would land in a section
// named after both lines and be lost when the file is written back. Such a
// line is read as the comment it is, which keeps the keys below it in the
// section above and the line itself in the file.
std::string withBrokenHeadersAsComments(const std::string& data)
{
    std::string out;
    out.reserve(data.size() + 8);
    // CR and LF each end a line, as they do for the INI library.
    for (std::size_t pos = 0; pos < data.size();) {
        std::size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = data.size();
        std::size_t first = pos;
        while (first < end && isBlank(data[first]))
            ++first;
        if (first < end && data[first] == '[' && data.find(']', first) >= end)
            out += ';';
        out.append(data, pos, end - pos);
        if (end < data.size())
            out += data[end];
        pos = end + 1;
    }
    return out;
}

} // namespace

IniText Ini_New(int /*autoSort*/) { return new IniObject; }

void Ini_Dispose(IniText ini) { delete ini; }

int Ini_ReadFromFile(IniText ini, const std::string& path)
{
    // Read with the C library: a C++ file stream would make the standard
    // library set up its whole locale (every facet of money, time and
    // numbers, for two kinds of characters) at start-up, some 400 KiB of
    // memory for a file of a few hundred bytes.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return -1;
    std::string data;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        data.append(chunk, n);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed)
        return -2;
    // A settings file is text: a NUL byte means something else was put there.
    if (data.find('\0') != std::string::npos)
        return -3;
    data = withBrokenHeadersAsComments(data);
    ini->Reset();
    ini->fileComment = leadingFileComment(data, &ini->fileCommentSpaced);
    return ini->LoadData(data) == SI_OK ? 0 : -3;
}

int Ini_WriteToFile(IniText ini, const std::string& path)
{
    const std::string text = serialize(*ini);
    // Written whole or not at all: a full disk or a crash half-way leaves
    // the previous settings whole rather than a truncated file.
    const FileWrite written = writeTextWhole(path, text);
    if (written.ok())
        return 0;
    return written.created ? -3 : -2;
}

int Ini_NumberOfSections(IniText ini)
{
    CSimpleIniA::TNamesDepend sections;
    ini->GetAllSections(sections);
    int n = 0;
    for (const auto& s : sections)
        if (s.pItem && *s.pItem) // keys before the first section header are not a section
            ++n;
    return n;
}

int Ini_NumberOfItems(IniText ini, const std::string& section)
{
    const int n = ini->GetSectionSize(section.c_str());
    return n < 0 ? 0 : n;
}

int Ini_GetPointerToRawString(IniText ini, const std::string& section, const std::string& key, const char** value)
{
    const char* v = ini->GetValue(section.c_str(), key.c_str(), nullptr);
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
    return ini->SetValue(section.c_str(), key.c_str(), std::to_string(value).c_str()) >= 0 ? 1 : 0;
}

int Ini_PutRawString(IniText ini, const std::string& section, const std::string& key, const std::string& value)
{
    return ini->SetValue(section.c_str(), key.c_str(), value.c_str()) >= 0 ? 1 : 0;
}

int Ini_RemoveItem(IniText ini, const std::string& section, const std::string& key)
{
    return ini->Delete(section.c_str(), key.c_str()) ? 1 : 0;
}

} // namespace rt
