// The INI kit: reads a settings file into an object, answers for sections and
// keys without regard to case, and writes it back with CR LF line ends,
// keeping comments and the items it was not asked to change.
#pragma once

#include <string>

namespace rt {

struct IniObject;
using IniText = IniObject*;

IniText Ini_New(int autoSort);
void Ini_Dispose(IniText ini);
// 0 when the whole file was read; negative when it is missing, unreadable or
// not INI text.
int Ini_ReadFromFile(IniText ini, const std::string& path);
// 0 on success, negative when the file could not be written; the file is
// replaced whole or not at all.
int Ini_WriteToFile(IniText ini, const std::string& path);
int Ini_NumberOfSections(IniText ini);
int Ini_NumberOfItems(IniText ini, const std::string& section);
// 1 and the value exactly as stored (valid until the object is released),
// 0 when the key is missing.
int Ini_GetPointerToRawString(IniText ini, const std::string& section, const std::string& key, const char** value);
// 1 when the key was found and holds a decimal integer, else 0.
int Ini_GetInt(IniText ini, const std::string& section, const std::string& key, int* value);
int Ini_PutInt(IniText ini, const std::string& section, const std::string& key, int value);
// Stores a text as it is (no quoting); 1 on success.
int Ini_PutRawString(IniText ini, const std::string& section, const std::string& key, const std::string& value);
// 1 when the key was there and is gone, 0 when there was none.
int Ini_RemoveItem(IniText ini, const std::string& section, const std::string& key);

} // namespace rt
