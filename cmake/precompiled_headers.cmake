# Precompiled headers: most of what a file of the run-time, the archive, the
# report or the tests compiles is Qt's, QCustomPlot's (which brings all of Qt
# Widgets and Print Support) and GoogleTest's headers. Each target compiles
# them once instead of once per file. The layers that may use no Qt (app/,
# frame/, ... see docs/architecture.md) get none: they compile quickly, no Qt
# name may reach them, and gcc 12 sees false out-of-bounds writes in their
# string concatenations when the standard headers come precompiled.
#
# Configuring with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them;
# scripts/lint.sh does so for clang-tidy, which cannot read gcc's precompiled
# headers, and so also checks that every file of src/ includes what it uses.

set(_talverion_std_headers <string> <vector> <functional> <algorithm> <memory> <optional>
  <cstdio> <cstdlib> <cstring> <cmath> <ctime>)
set(_talverion_qt_headers <qcustomplot.h> <QApplication> <QTimer> <QDir> <QFile> <QTemporaryDir>)

function(talverion_precompile target kind)
  if(NOT TARGET ${target})
    return()
  endif()
  if(kind STREQUAL "qt")
    target_precompile_headers(${target} PRIVATE ${_talverion_std_headers} ${_talverion_qt_headers})
  elseif(kind STREQUAL "sql")
    target_precompile_headers(${target} PRIVATE ${_talverion_std_headers}
      <QString> <QObject> <QThread> <QDir> <QSqlDatabase> <QSqlQuery> <QSqlError>)
  elseif(kind STREQUAL "widgets")
    target_precompile_headers(${target} PRIVATE ${_talverion_std_headers} <QtWidgets/QtWidgets>)
  elseif(kind STREQUAL "test")
    target_precompile_headers(${target} PRIVATE ${_talverion_std_headers} ${_talverion_qt_headers}
      <gtest/gtest.h> <QProcess>)
  elseif(kind STREQUAL "widgets_test")
    target_precompile_headers(${target} PRIVATE ${_talverion_std_headers} <QtWidgets/QtWidgets>
      <gtest/gtest.h> <QProcess> <QTemporaryDir>)
  else()
    message(FATAL_ERROR "talverion_precompile: no kind ${kind}")
  endif()
endfunction()
