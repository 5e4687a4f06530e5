// Takes the screenshots of the documentation without a display: the real
// main window of the real panel file, the two sample recordings loaded as the
// Load commands load them, grabbed at a given size in the light palette or
// in a dark one. Run it from the build directory (it reads the panel file
// next to the executable):
//   QT_QPA_PLATFORM=offscreen ./window_shot OUT.png 1024x600 [dark] [elapsed] [FILE1 [FILE2]]
// ("elapsed": the two sets compared by elapsed time, as Chart > Compare sets
// by elapsed time draws them)
#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <string>

#include "app/shell.h"
#include "chart/chart_commands.h"
#include "files/record_file.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/system.h"

namespace {

QPalette darkPalette()
{
    QPalette p;
    const QColor text(0xE8, 0xE8, 0xE8), dim(0x8A, 0x8A, 0x8A);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, QColor(0x2D, 0x2D, 0x2D));
        p.setColor(group, QPalette::WindowText, disabled ? dim : text);
        p.setColor(group, QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        p.setColor(group, QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
        p.setColor(group, QPalette::Text, disabled ? dim : text);
        p.setColor(group, QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
        p.setColor(group, QPalette::ButtonText, disabled ? dim : text);
        p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(group, QPalette::Midlight, QColor(0x45, 0x45, 0x45));
        p.setColor(group, QPalette::Mid, QColor(0x30, 0x30, 0x30));
        p.setColor(group, QPalette::Dark, QColor(0x20, 0x20, 0x20));
        p.setColor(group, QPalette::Shadow, QColor(0x10, 0x10, 0x10));
        p.setColor(group, QPalette::Highlight, QColor(0x3D, 0x7B, 0xD9));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_shot OUT.png WIDTHxHEIGHT [dark] [elapsed] [FILE1 [FILE2]]\n");
        return 2;
    }
    if (rt::InitRunTime(argc, argv) == 0 || loadPanels() < 0)
        return 1;
    int width = 0, height = 0;
    if (std::sscanf(argv[2], "%dx%d", &width, &height) != 2)
        return 2;
    int next = 3;
    const bool dark = argc > next && std::string(argv[next]) == "dark";
    if (dark)
        ++next;
    const bool elapsed = argc > next && std::string(argv[next]) == "elapsed";
    if (elapsed)
        ++next;
    // Message boxes are not shown; file boxes pick the files given.
    std::vector<std::string> files(argv + next, argv + argc);
    rt::setResponder([&files](const rt::Prompt& p, std::string* path) {
        if (p.kind != rt::Prompt::FileOpen || files.empty())
            return 1;
        *path = files.front();
        files.erase(files.begin());
        return 1;
    });
    startUp_Init();
    if (dark)
        QApplication::setPalette(darkPalette());
    const int loads[] = {MENU_LOAD_1, MENU_LOAD_2};
    for (int i = 0; i < 2 && !files.empty(); ++i)
        LoadFileCallBack(rt::GetPanelMenuBar(hMainPanel), loads[i], nullptr, hMainPanel);
    if (elapsed)
        elapsedTimeCallBack(rt::GetPanelMenuBar(hMainPanel), MENU_ELAPSED, nullptr, hMainPanel);
    QWidget* w = rt::panelWidget(hMainPanel);
    w->resize(width, height);
    w->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return w->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
