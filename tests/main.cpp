// Test runner: one application object for the whole run, headless unless the
// environment says otherwise, numbers in the C locale as in the program.
#include <QApplication>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include "rt/panel.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The default archive of a window started by a test is a file of the
    // run's own, never the user's.
    QTemporaryDir dataHome;
    setenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit().constData(), 1);
    rt::InitRunTime(argc, argv);
    return RUN_ALL_TESTS();
}
