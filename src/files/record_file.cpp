#include "files/record_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "files/recent_files.h"
#include "files/record_format.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "frame/refresh.h"
#include "records/clock.h"
#include "records/intake.h"
#include "records/store.h"
#include "rt/clock.h"
#include "rt/popup.h"
#include "rt/system.h"

std::tm currDateTime;
char dateTimeBuffer[32];
int bufferLen;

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

RecordFileWrite writeRecordFile(const char* path, int* error)
{
    *error = 0;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        *error = errno;
        return RecordFileWrite::NotOpened;
    }
    setDeviceId(0, kWrittenDeviceId);
    errno = 0;
    bool ok = writeRecordSet(f);
    ok &= std::fflush(f) == 0 && !std::ferror(f);
    const int writeErrno = errno;
    ok &= std::fclose(f) == 0;
    if (ok)
        return RecordFileWrite::Written;
    *error = writeErrno ? writeErrno : errno;
    return RecordFileWrite::Failed;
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

    currDateTime = rt::localNow();
    bufferLen = static_cast<int>(std::strftime(dateTimeBuffer, sizeof dateTimeBuffer, "%Y%m%d-%H%M%S", &currDateTime));
    const std::string proposed = std::string(dateTimeBuffer, bufferLen) + ".txt";

    std::string path;
    if (!rt::FileSelectPopup(rt::Prompt::FileSave, folder, proposed, kFileType, "Save File", &path))
        return;
    if (rt::fileExists(path) && !rt::ConfirmPopup("Warning!", "File  " + path + "  existed. Replace it?"))
        return;
    char previous[sizeof fileName];
    std::memcpy(previous, fileName, sizeof fileName);
    if (!takePath(path))
        return;

    int writeErrno = 0;
    const RecordFileWrite written = writeRecordFile(fileName, &writeErrno);
    if (written == RecordFileWrite::NotOpened) {
        rt::MessagePopup(kOpenError, fileName);
        std::memcpy(fileName, previous, sizeof fileName);
        return;
    }

    if (written != RecordFileWrite::Written) {
        // A file that could not be written completely is no copy of the
        // download: say so, and keep the download guarded as unsaved.
        const int err = writeErrno;
        sendUserMessage(kSaveError, kColorRed);
        std::string text = std::string(fileName) + "\nThe file could not be written completely";
        if (err)
            text += std::string(": ") + std::strerror(err);
        text += ".";
        rt::MessagePopup(kSaveError, text);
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
    if (load_file(set) != 0) {
        // Nothing was read: the set, its flag and its name stay as they were.
        holds = held;
        std::memcpy(fileName, previous, sizeof fileName);
        return false;
    }
    noteRecentFile(fileName);
    return true;
}

int load_file(signed char set)
{
    if (set < 0 || set > 1)
        return -1;
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f) {
        rt::MessagePopup(kOpenError, fileName);
        return -1;
    }
    if (set == 0) {
        file1Saved = 1;
        loggerConnected = 0;
        loggerDownloaded = 0;
        downloadCmd = 0;
    }
    const RecordFileRead rows = readRecordSet(f, set);
    std::fclose(f);

    if (!rows.overflow && rows.unreadable == 0 && loggedLength[set] * 3 == eLength[set]) {
        sendUserMessage("File Open OK.", kColorBlue);
    } else {
        sendUserMessage(kOpenError, kColorRed);
        std::string text = fileName;
        if (rows.overflow)
            text += "\nA record set holds 5333 points; the rows after them were not loaded.";
        if (rows.unreadable > 0) {
            char date[12], time[12];
            cRtc2Rtc(0, date, time);
            const bool one = rows.unreadable == 1;
            text += "\nThe date or time of " + std::to_string(rows.unreadable) + (one ? " row" : " rows") +
                    " could not be read; " + (one ? "it is" : "they are") + " shown at " + date + " " + time + ".";
        }
        rt::MessagePopup(kOpenError, text);
    }

    showRecordSets(set, set);
    return 0;
}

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
