// The peer of the start-up benchmark: the smallest Qt Widgets program that
// shows one empty window of the main panel's size. It reports "idle" the
// same way TALVERION does under TALVERION_REPORT_IDLE.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(1240, 740);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QLabel(QStringLiteral("TALVERION"), &w))->move(10, 10);
    w.show();
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (w.windowHandle() && w.windowHandle()->isExposed()) {
            poll->stop();
            QTimer::singleShot(0, [] {
                std::fputs("idle\n", stdout);
                std::fflush(stdout);
                QApplication::quit();
            });
        }
    });
    poll->start(1);
    return app.exec();
}
