# Fuzz targets and the replay of their corpora.
#
# Every build replays the committed corpora (tests/fuzz/corpus/<target>/)
# through the same target functions, one CTest test per target, labelled
# "fuzz". A clang build with TALVERION_FUZZ=ON adds one libFuzzer program per
# target, fuzz_<target>, which scripts/fuzz.sh runs.
set(FUZZ_TARGETS record_file settings_file logger_id answer_fields exchange_lines csv_import report_json)
set(FUZZ_FUNCTIONS fuzzRecordFile fuzzSettingsFile fuzzLoggerId fuzzAnswerFields fuzzExchangeLines
  fuzzCsvImport fuzzReportJson)
set(FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)

set(_fuzz_sources ${FUZZ_DIR}/fuzz_check.cpp)
foreach(_t IN LISTS FUZZ_TARGETS)
  list(APPEND _fuzz_sources ${FUZZ_DIR}/${_t}.cpp)
endforeach()
# The exchange target drives the real panels with the tests' own fixture.
list(APPEND _fuzz_sources ${CMAKE_SOURCE_DIR}/tests/app_fixture.cpp)
add_library(talverion_fuzz_targets STATIC ${_fuzz_sources})
target_include_directories(talverion_fuzz_targets PUBLIC ${FUZZ_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(talverion_fuzz_targets PUBLIC talverion_core talverion_report loggersim GTest::gtest)
target_compile_definitions(talverion_fuzz_targets PRIVATE TALVERION_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  TALVERION_BIN_DIR="${CMAKE_BINARY_DIR}")

add_executable(talverion_fuzz_replay ${FUZZ_DIR}/replay.cpp)
target_link_libraries(talverion_fuzz_replay PRIVATE talverion_fuzz_targets)
foreach(_t IN LISTS FUZZ_TARGETS)
  add_test(NAME fuzz_replay_${_t} COMMAND talverion_fuzz_replay ${_t} ${FUZZ_DIR}/corpus/${_t})
  set_tests_properties(fuzz_replay_${_t} PROPERTIES LABELS fuzz TIMEOUT 60
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()

if(TALVERION_FUZZ)
  foreach(_t _f IN ZIP_LISTS FUZZ_TARGETS FUZZ_FUNCTIONS)
    add_executable(fuzz_${_t} ${FUZZ_DIR}/libfuzzer_entry.cpp)
    target_compile_definitions(fuzz_${_t} PRIVATE TALVERION_FUZZ_TARGET=${_f})
    target_link_libraries(fuzz_${_t} PRIVATE talverion_fuzz_targets)
    target_link_options(fuzz_${_t} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
