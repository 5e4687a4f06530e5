// The run-time layer's own tests: no program code is linked, only the layer
// and a small panel file of these tests.
#include <cstdlib>
#include <gtest/gtest.h>

#include "rt/panel.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    rt::InitRunTime(argc, argv);
    return RUN_ALL_TESTS();
}
