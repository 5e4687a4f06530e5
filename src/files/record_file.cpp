#include "files/record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "files/recent_files.h"
#include "files/record_format.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "frame/refresh.h"
#include "records/clock.h"
#include "records/intake.h"
#include "records/store.h"
#include "rt/popup.h"
#include "rt/system.h"
#include "rt/whole_file.h"

namespace {

const char* const kFileType = "ASCII files(*.txt)";
const char* const kOpenError = "File Open Error! ";
const char* const kSaveError = "File Save Error! ";
constexpr int kWrittenDeviceId = 23;

// The default folder of both dialogs, created on demand; a failure shows up
// in the dialog, which then starts elsewhere.
std::string defaultFolder()
{
    std::string dir = rt::documentsFolder();
    rt::MakeDir(dir);
    return dir;
}

// Stores a chosen path in fileName; false when it does not fit, so that no
// cut path is ever opened in its place.
bool takePath(const std::string& path)
{
    if (path.size() >= sizeof fileName) {
        rt::MessagePopup(kOpenError, path + "\nThe path is too long.");
        return false;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

namespace {

// The logger's date of a clock value, as ISO 8601 writes it: a name sorts by it.
std::string isoDate(unsigned int clock)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    cRtc2BRtc(clock, &year, &month, &day, &hour, &minute, &second);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

} // namespace

std::string recordingFileName(const std::string& loggerId, unsigned int first, unsigned int last)
{
    std::string name;
    for (const char c : loggerId) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                           c == '_' || c == '.';
        name += plain ? c : '_';
    }
    if (name.empty() || name.find_first_not_of('.') == std::string::npos)
        name = "logger";
    const std::string from = isoDate(first), to = isoDate(last);
    name += "_" + from;
    if (to != from)
        name += "_to_" + to;
    return name;
}

RecordFileWrite writeRecordFile(const char* path, int* error)
{
    setDeviceId(0, kWrittenDeviceId);
    const rt::FileWrite written = rt::writeFileWhole(path, writeRecordSet);
    *error = written.error;
    if (written.ok())
        return RecordFileWrite::Written;
    return written.created ? RecordFileWrite::Failed : RecordFileWrite::NotOpened;
}

void SaveFileCallBack(int, int, void*, int)
{
    // Save writes set 0, the one the window calls "Set 1". A file of the
    // header alone would claim a recording that is not there.
    if (loggedLength[0] <= 0) {
        const char* const text = "Nothing to save: set 1 holds no points.";
        sendUserMessage(text, kColorRed);
        rt::MessagePopup("Warning!", text);
        return;
    }
    sendUserMessage("", kColorBlue);
    const std::string folder = defaultFolder();

    // The recording's own name: its logger and the day it began, not the
    // moment it was saved.
    const std::string proposed = recordingFileName(eId[0], rtcPtr[0][0], rtcPtr[0][0]) + ".txt";

    std::string path;
    if (!rt::FileSelectPopup(rt::Prompt::FileSave, folder, proposed, kFileType, "Save File", &path))
        return;
    if (rt::fileExists(path) && !rt::ConfirmPopup("Warning!", "File  " + path + "  existed. Replace it?"))
        return;
    char previous[sizeof fileName];
    std::memcpy(previous, fileName, sizeof fileName);
    if (!takePath(path))
        return;

    // A device written in place (/dev/null) is no file that stays unchanged.
    std::error_code notFound;
    const bool existed = std::filesystem::is_regular_file(fileName, notFound);
    int writeErrno = 0;
    const RecordFileWrite written = writeRecordFile(fileName, &writeErrno);
    if (written != RecordFileWrite::Written) {
        // Nothing was written: the download stays guarded as unsaved, and a
        // file that was there is still the one it was.
        const char* title = written == RecordFileWrite::NotOpened ? kOpenError : kSaveError;
        const std::string reason = rt::fileErrorText(writeErrno) + ".";
        sendUserMessage((title + reason).c_str(), kColorRed);
        std::string text = std::string(fileName) + "\nThe file was not written: " + reason;
        if (existed)
            text += " The file that was there is unchanged.";
        rt::MessagePopup(title, text);
        std::memcpy(fileName, previous, sizeof fileName);
        return;
    }

    // The name field changes only when a download becomes a file; a set
    // loaded from a file keeps the name it was loaded under.
    const int described = loggerDownloaded ? 0 : -1;
    if (loggerDownloaded) {
        file1Saved = 1;
        loggerDownloaded = 0;
    }
    sendUserMessage("Save file completed.", kColorBlue);
    noteRecentFile(fileName);
    showRecordSets(described, 0);
}

void LoadFileCallBack(int, int menuItem, void*, int)
{
    const std::string folder = defaultFolder();
    if (!confirmDataClear())
        return;
    std::string path;
    if (!rt::FileSelectPopup(rt::Prompt::FileOpen, folder, "*.txt", kFileType, "Open File", &path))
        return;
    loadRecordFile(path, menuItem == MENU_LOAD_1 ? 0 : 1);
}

bool loadRecordFile(const std::string& path, signed char set)
{
    if (set < 0 || set > 1)
        return false;
    char previous[sizeof fileName];
    std::memcpy(previous, fileName, sizeof fileName);
    if (!takePath(path))
        return false;

    unsigned char& holds = set == 0 ? fileFirst : fileSecond;
    const unsigned char held = holds;
    holds = 1;
    if (load_file(set) < 0) {
        // Nothing was read: the set, its flag and its name stay as they were.
        holds = held;
        std::memcpy(fileName, previous, sizeof fileName);
        return false;
    }
    noteRecentFile(fileName);
    return true;
}

namespace {

// A file that could not be opened or holds no record set: the set is as it
// was, and the user is told why.
int refuseFile(const std::string& reason)
{
    sendUserMessage((kOpenError + reason).c_str(), kColorRed);
    rt::MessagePopup(kOpenError, std::string(fileName) + "\n" + reason);
    return -1;
}

// The rows whose date or time could not be read, when there are any.
std::string unreadableText(const RecordFileRead& rows)
{
    if (rows.unreadable == 0)
        return {};
    char date[12], time[12];
    cRtc2Rtc(0, date, time);
    const bool one = rows.unreadable == 1;
    return "\nThe date or time of " + std::to_string(rows.unreadable) + (one ? " row" : " rows") +
           " could not be read; " + (one ? "it is" : "they are") + " shown at " + date + " " + time + ".";
}

std::string g_partialText;

// What the user is told about a file that was read: OK, the rows that were
// left out, or the rows that are not what the header promised.
void reportRead(signed char set, const RecordFileRead& rows)
{
    g_partialText = rows.partial() ? partialReadText(rows) : std::string();
    if (rows.unreadable > 0) {
        // Appended piece by piece: gcc 12 at -O3 warns of an overlap in the
        // temporary of a joined literal (-Wrestrict).
        if (!g_partialText.empty())
            g_partialText += ' ';
        g_partialText += unreadableText(rows).substr(1);
    }
    const bool counted = loggedLength[set] * 3 == eLength[set];
    if (rows.partial()) {
        // Part of the file is shown: a warning, not an error of the open.
        const std::string text = partialReadText(rows);
        sendUserMessage(text.c_str(), kColorRed);
        rt::MessagePopup("Warning!", std::string(fileName) + "\n" + text + unreadableText(rows));
    } else if (rows.unreadable > 0 || !counted) {
        sendUserMessage(kOpenError, kColorRed);
        std::string text = std::string(fileName) + unreadableText(rows);
        if (!counted)
            text += "\nThe header counts " + std::to_string(eLength[set]) + " readings; the file holds " +
                    std::to_string(loggedLength[set]) + (loggedLength[set] == 1 ? " point" : " points") +
                    " (three readings each).";
        rt::MessagePopup(kOpenError, text);
    } else {
        sendUserMessage("File Open OK.", kColorBlue);
    }
}

} // namespace

int load_file(signed char set)
{
    if (set < 0 || set > 1)
        return -1;
    errno = 0;
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f)
        return refuseFile(rt::fileErrorText(errno) + ".");
    const RecordFileRead rows = readRecordSet(f, set);
    std::fclose(f);
    if (!rows.refusal.empty())
        return refuseFile(rows.refusal);

    if (set == 0) {
        file1Saved = 1;
        loggerConnected = 0;
        loggerDownloaded = 0;
        downloadCmd = 0;
    }
    reportRead(set, rows);
    showRecordSets(set, set);
    return rows.partial() || rows.unreadable > 0 ? 1 : 0;
}

const std::string& lastPartialRead() { return g_partialText; }

void RecentFileCallBack(int, int menuItem, void*, int)
{
    const int index = menuItem - MENU_RECENT_1;
    if (index < 0 || index >= recentCount)
        return;
    const std::string path = recentFiles[index];
    if (!confirmDataClear())
        return;
    if (!rt::fileExists(path)) {
        removeRecentFile(path);
        sendUserMessage(kOpenError, kColorRed);
        rt::MessagePopup(kOpenError, path + "\nThe file no longer exists. It has been removed from the recent files.");
        return;
    }
    loadRecordFile(path, 0);
}
