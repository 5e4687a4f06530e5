# Labels of the test cases, read by CTest once the cases are discovered; the
# kinds and their suites are in suite_labels.cmake, which the configure step
# has already checked for suites of no kind.
include(${CMAKE_CURRENT_LIST_DIR}/suite_labels.cmake)
foreach(_t IN LISTS talverion_tests_TESTS)
  string(REGEX REPLACE "\\..*" "" _suite "${_t}")
  talverion_suite_label(TALVERION ${_suite} _label)
  # A case that needs the PostgreSQL cluster says so in its name, so that
  # `ctest -L postgresql` runs it with the archive's cases.
  if(_t MATCHES "Postgres")
    set(_label "${_label};postgresql")
  endif()
  set_tests_properties("${_t}" PROPERTIES LABELS "${_label}")
endforeach()
foreach(_t IN LISTS talverion_rt_tests_TESTS)
  string(REGEX REPLACE "\\..*" "" _suite "${_t}")
  talverion_suite_label(TALVERION_RT ${_suite} _label)
  set_tests_properties("${_t}" PROPERTIES LABELS "rt;${_label}")
endforeach()
foreach(_t IN LISTS talverion_report_tests_TESTS)
  string(REGEX REPLACE "\\..*" "" _suite "${_t}")
  talverion_suite_label(TALVERION_REPORT ${_suite} _label)
  set_tests_properties("${_t}" PROPERTIES LABELS "report;${_label}")
endforeach()
foreach(_t IN LISTS talverion_archive_tests_TESTS)
  # The cases of the table run once per back-end and are labelled by it.
  if(_t MATCHES "/Postgres")
    set_tests_properties("${_t}" PROPERTIES LABELS "archive;postgresql")
  elseif(_t MATCHES "/Sqlite")
    set_tests_properties("${_t}" PROPERTIES LABELS "archive;sqlite")
  else()
    set_tests_properties("${_t}" PROPERTIES LABELS "archive;unit")
  endif()
endforeach()
