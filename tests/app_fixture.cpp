/*
 * Gives each test the real panels in their start-up state and answers the program's boxes from
 * queues. The panels load once per process, while SetUp rewrites the settings file and reruns
 * startUp_Init before each test. The responder is in place before startUp_Init, so a box raised
 * there is answered too.
 */
#include "app_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "app/shell.h"
#include "rt/panel.h"
#include "rt/system.h"

void ScriptedPrompts::install()
{
    // The lambda keeps a pointer to this object, which must stay alive and in place until
    // uninstall; TearDown sees to that for AppTest.
    rt::setResponder([this](const rt::Prompt& p, std::string* path) {
        seen.push_back(p);
        int answer = defaultAnswer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // A file box takes a queued path even when its answer is 0, so answers 0 and 1 for two
        // file boxes use up two paths.
        if (path &&
            (p.kind == rt::Prompt::FileSave || p.kind == rt::Prompt::FileOpen || p.kind == rt::Prompt::FilesOpen) &&
            !paths.empty()) {
            *path = paths.front();
            paths.pop_front();
        }
        return answer;
    });
}

void ScriptedPrompts::uninstall() { rt::setResponder({}); }

std::vector<std::string> ScriptedPrompts::texts() const
{
    std::vector<std::string> out;
    for (const auto& p : seen)
        out.push_back(p.text);
    return out;
}

int ScriptedPrompts::count(rt::Prompt::Kind kind) const
{
    int n = 0;
    for (const auto& p : seen)
        n += p.kind == kind;
    return n;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string shippedSettings() { return readFile(std::string(TALVERION_SOURCE_DIR) + "/resources/local.ini"); }

std::string testProgramDir()
{
    static QTemporaryDir dir;
    static bool ready = false;
    if (!ready) {
        QFile::copy(QStringLiteral(TALVERION_SOURCE_DIR "/resources/TALVERION.uir"),
                    dir.path() + QStringLiteral("/TALVERION.uir"));
        // The window's icon lies next to the program in a build tree.
        QFile::copy(QStringLiteral(TALVERION_BIN_DIR "/org.talverion.TALVERION.png"),
                    dir.path() + QStringLiteral("/org.talverion.TALVERION.png"));
        ready = true;
    }
    return dir.path().toStdString();
}

void writeSettingsFile(const std::string& content)
{
    std::ofstream out(testProgramDir() + "/local.ini", std::ios::binary | std::ios::trunc);
    out << content;
}

bool ensurePanelsLoaded()
{
    // A failed load is remembered and not tried again, so each later AppTest stops at its
    // ASSERT_TRUE as well.
    static int loaded = 0; // 0 not tried, 1 ok, -1 failed
    if (loaded == 0) {
        rt::setTimersEnabled(false);
        rt::setProjectDirOverride(testProgramDir());
        loaded = loadPanels() == 0 ? 1 : -1;
    }
    return loaded == 1;
}

void AppTest::SetUp()
{
    ASSERT_TRUE(ensurePanelsLoaded());
    rt::setProjectDirOverride(testProgramDir());
    writeSettingsFile(shippedSettings());
    prompts.install();
    rt::RemovePopup(1);
    startUp_Init();
    // Drops the boxes startUp_Init raised, so that count and texts cover the test body alone.
    prompts.seen.clear();
}

void AppTest::TearDown()
{
    rt::RemovePopup(1);
    ScriptedPrompts::uninstall();
}
