#include "app/archive_window.h"

#include "app/archive_runs.h"
#include "app/settings_file.h"
#include "archive/hookup.h"
#include "exchange/state_word.h"
#include "frame/download_done.h"
#include "frame/frame.h"
#include "link/serial_port.h"
#include "rt/popup.h"
#include "rt/serial.h"

namespace {

constexpr const char* kArchiveTitle = "Archive";

// The answer of the worker, on the event thread. A status line that another
// exchange has taken over meanwhile is left to it.
void archiveAnswered(const archive::Answer& answer)
{
    if (answer.ok) {
        if (wState == kStateIdle)
            sendUserMessage(("Download OK! Archived: " + mergeCountsText(answer.counts) + ".").c_str(), kColorBlue);
        return;
    }
    if (wState == kStateIdle)
        sendUserMessage("Download OK! Not archived.", kColorRed);
    rt::MessagePopup(kArchiveTitle,
                     answer.error.message() + ".\nThe download stays in set 1 and is not saved: save it as a file.");
}

// Called by the exchange once set 1 holds a complete download.
void handDownloadOver()
{
    const std::string source = "COM" + std::to_string(portNo) + " (" + rt::portDevice(portNo) + ")";
    if (archive::archiveInBackground(setAsArchiveDownload(0, archive::Origin::Download, source)))
        sendUserMessage("Download OK! Archiving...", kColorBlue);
}

} // namespace

void installWindowArchive(const std::string& setting)
{
    const archive::Result<archive::Done> started = archive::startWindowArchive(setting, archiveAnswered);
    if (!started) {
        setDownloadDoneHandler(nullptr);
        rt::MessagePopup(kArchiveTitle, started.error().message() + ".\nDownloads are not archived.");
        return;
    }
    setDownloadDoneHandler(handDownloadOver);
}

void installWindowArchiveFromSettings()
{
    if (sArchive.enabled)
        installWindowArchive(sArchive.database);
    else
        removeWindowArchive();
}

void removeWindowArchive()
{
    setDownloadDoneHandler(nullptr);
    archive::stopWindowArchive();
}
