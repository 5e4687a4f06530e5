# Precompiled headers for the run-time layer: most of what each of its files
# compiles is QCustomPlot's header, which brings all of Qt Widgets and Print
# Support; the layer compiles it once instead of once per file (the chart
# export, for one, compiles in a third of the time).
#
# Only there. The folders that may use no Qt (app/, frame/, ... see
# docs/architecture.md) must not get Qt names by way of a precompiled
# header. The archive and the report use a few small Qt headers, for which a
# precompiled header costs as much to load as it saves. And with any
# precompiled header, gcc 12 sees out-of-bounds writes that are not there in
# the string concatenations of the tests and of app/ (-Warray-bounds, an
# error here), so those targets compile their headers as written.
#
# Configuring with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them;
# scripts/lint.sh does so for clang-tidy, which cannot read gcc's precompiled
# headers, and so also checks that every file of src/rt includes what it uses.
set(_talverion_rt_headers
  <string> <vector> <functional> <algorithm> <memory> <optional> <cstdio> <cstdlib> <cstring> <cmath> <ctime>
  <qcustomplot.h> <QApplication> <QTimer> <QDir> <QFile> <QTemporaryDir>)
target_precompile_headers(talverion_rt PRIVATE ${_talverion_rt_headers})

# clang has no such false warnings, and there the window and chart tests,
# which compile most of Qt Widgets through the tests' fixture, compile in
# about half the time with the same headers and GoogleTest's precompiled.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  foreach(_target IN ITEMS talverion_tests talverion_fuzz_targets)
    if(TARGET ${_target})
      target_precompile_headers(${_target} PRIVATE ${_talverion_rt_headers} <gtest/gtest.h> <QProcess>)
    endif()
  endforeach()
endif()
