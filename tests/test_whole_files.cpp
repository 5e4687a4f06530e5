// Every file the program writes is written whole or not at all: a disk that
// fills up half-way through Save, the CSV export, the chart export or the
// settings file leaves the file that was there as it was, nothing beside it,
// and a message that names the reason.
#include <QDir>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "chart/chart_export.h"
#include "files/csv_export.h"
#include "files/record_file.h"
#include "frame/refresh.h"
#include "rt/ini.h"
#include "rt/whole_file.h"
#include "test_files_fixture.h"

namespace {

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The names in a folder, sorted, hidden ones included.
std::string folderNames(const std::string& folder)
{
    return QDir(QString::fromStdString(folder))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)
        .join(u' ')
        .toStdString();
}

// The file system takes no more than `bytes` of any file while it lives, as
// a disk that is full after them; the write that crosses it fails with
// EFBIG instead of ending the process.
class DiskFullAfter {
public:
    explicit DiskFullAfter(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~DiskFullAfter()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    DiskFullAfter(const DiskFullAfter&) = delete;
    DiskFullAfter& operator=(const DiskFullAfter&) = delete;

private:
    rlimit before_{};
    void (*oldHandler_)(int) = nullptr;
};

class WholeFiles : public RecordSetTest {
protected:
    void SetUp() override
    {
        RecordSetTest::SetUp();
        std::vector<Point> points(200, Point{21.5, 640, 40.5});
        fillSet(0, points, clockOf("2024-01-31", "14:25:30"), 60);
        showRecordSets(0, 0);
        QDir().mkpath(QString::fromStdString(docsPath("out")));
    }

public:
    // Runs a menu command that asks for a file name, answering the dialog
    // with `path` and a question about replacing it with Yes.
    void runCommand(const std::function<void()>& command, const std::string& path)
    {
        prompts.seen.clear();
        prompts.answers = {1, 1};
        prompts.paths = {path};
        command();
    }

protected:
    // Everything the user was told: the status line and every box.
    std::string told() const
    {
        std::string all = status();
        for (const auto& p : prompts.seen)
            all += "\n[" + p.title + "] " + p.text;
        return all;
    }
};

TEST_F(WholeFiles, AWriteThatFailsHalfWayLeavesTheOldFileAndNothingElse)
{
    const int bar = rt::GetPanelMenuBar(hMainPanel);
    struct Writer {
        const char* name;
        const char* file;
        const char* title; // of the box that names the reason; nullptr: the exit says nothing
        std::function<void(WholeFiles*, const std::string&)> write;
    } writers[] = {
        {"Save", "set.txt", "File Save Error! ",
         [](WholeFiles* t, const std::string& path) {
             t->runCommand([] { SaveFileCallBack(hMainPanel, MENU_SAVE, nullptr, hMainPanel); }, path);
         }},
        {"CSV export", "set.csv", "CSV Export Error! ",
         [bar](WholeFiles* t, const std::string& path) {
             t->runCommand([bar] { ExportCsvCallBack(bar, MENU_CSV_1, nullptr, hMainPanel); }, path);
         }},
        {"chart export", "chart.png", "Chart Export Error! ",
         [bar](WholeFiles* t, const std::string& path) {
             t->runCommand([bar] { ExportChartCallBack(bar, MENU_CHART_PNG_1, nullptr, hMainPanel); }, path);
         }},
        {"settings file", "local.ini", nullptr,
         [](WholeFiles*, const std::string& path) {
             rt::IniText ini = rt::Ini_New(1);
             for (int n = 0; n < 40; ++n)
                 rt::Ini_PutInt(ini, "RecentFiles", "File" + std::to_string(n), n);
             EXPECT_LT(rt::Ini_WriteToFile(ini, path), 0);
             rt::Ini_Dispose(ini);
         }},
    };
    const std::string reason = std::strerror(EFBIG);
    for (const Writer& w : writers) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (existing ? ", existing file" : ", new file"));
            const std::string folder = docsPath(std::string(w.file) + (existing ? ".existing" : ".new"));
            QDir().mkpath(QString::fromStdString(folder));
            const std::string path = folder + "/" + w.file;
            const std::string old = "the recording of last week\r\n";
            if (existing)
                writeText(path, old);
            {
                DiskFullAfter full(100);
                w.write(this, path);
            }
            EXPECT_EQ(folderNames(folder), existing ? w.file : "") << "no partial or temporary file";
            if (existing) {
                EXPECT_EQ(readFile(path), old);
            }
            if (w.title) {
                EXPECT_EQ(statusColor(), kColorRed);
                ASSERT_EQ(prompts.count(rt::Prompt::Message), 1) << told();
                EXPECT_EQ(prompts.seen.back().title, w.title);
                EXPECT_NE(prompts.seen.back().text.find(reason), std::string::npos) << told();
            }
        }
    }
    // Save kept the download guarded: no file holds it.
    EXPECT_NE(status(), "Save file completed.");
}

// Save names the reason in the status line too, and says that the file it
// would have replaced is still there.
TEST_F(WholeFiles, SaveSaysWhyAndThatTheOldFileIsUnchanged)
{
    const std::string path = docsPath("out/set.txt");
    writeText(path, "old\r\n");
    loggerDownloaded = 1;
    {
        DiskFullAfter full(100);
        runCommand([] { SaveFileCallBack(hMainPanel, MENU_SAVE, nullptr, hMainPanel); }, path);
    }
    EXPECT_EQ(status(), std::string("File Save Error! ") + std::strerror(EFBIG) + ".");
    ASSERT_EQ(prompts.count(rt::Prompt::Message), 1);
    EXPECT_EQ(prompts.seen.back().text,
              path + "\nThe file was not written: " + std::strerror(EFBIG) + ". The file that was there is unchanged.");
    EXPECT_EQ(loggerDownloaded, 1);
}

// A new file gets the permissions of any file the user creates; a replaced
// file keeps its own. A device is written in place: there is nothing on a
// disk to keep, and no file may be put in its place.
TEST_F(WholeFiles, PermissionsOfNewAndReplacedFilesAndDevicesWrittenInPlace)
{
    const mode_t mask = umask(027);
    const std::string fresh = docsPath("out/new.txt");
    const std::string kept = docsPath("out/kept.txt");
    writeText(kept, "old");
    chmod(kept.c_str(), 0604);
    EXPECT_TRUE(rt::writeTextWhole(fresh, "new").ok());
    EXPECT_TRUE(rt::writeTextWhole(kept, "new").ok());
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(readFile(kept), "new");

    // /dev/full takes the file open and fails every write.
    const rt::FileWrite full = rt::writeTextWhole("/dev/full", std::string(10000, 'x'));
    EXPECT_EQ(full.error, ENOSPC);
    EXPECT_EQ(rt::fileErrorText(full.error), std::strerror(ENOSPC));
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

} // namespace
