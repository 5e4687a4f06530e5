// The settings file local.ini in the program's directory: read once at
// start-up, changed port number and sample rate written back at exit.
#pragma once

#include <cstddef>

constexpr std::size_t kPathChars = 260; // 259 characters and the terminator

struct LocalSettings {
    char retrievePath[kPathChars];
    char savePath[kPathChars];
};
extern LocalSettings sLocal;

// Sections and keys of the settings file.
namespace ini_keys {
inline constexpr const char* kFileName = "local.ini";
inline constexpr const char* kGeneral = "General";
inline constexpr const char* kRetrievePath = "File Retrieve Path";
inline constexpr const char* kSavePath = "File Save Path";
inline constexpr const char* kDateFormat = "Date Format";
inline constexpr const char* kCOMPort = "COMPort";
inline constexpr const char* kCOMPortNo = "COMPortNo";
inline constexpr const char* kDataLoggerSET = "DataLoggerSET";
inline constexpr const char* kSampleRate = "SampleRate";
} // namespace ini_keys

// mode 0 reads the settings, mode 1 writes changed ones back.
void load_iniFile(signed char mode);

// Copies a zero-terminated text into a buffer of `size` bytes, cutting it
// short if it does not fit; the result is always terminated.
void saveString(const char* source, char* destination, std::size_t size);
