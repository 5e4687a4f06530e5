# Labels of the test cases, read by CTest once the cases are discovered:
#   unit    plain data, no window
#   panels  the real panels of the panel file
#   pty     the serial link over pseudo-terminals, ticks driven by hand
#   e2e     the program and the logger simulator, ticks in real time
#   rt      the run-time layer's own tests (with unit or pty)
#   report  the ventilation report's own tests (with unit)
# `ctest -L pty` runs one kind alone.
set(_unit "^(AnswerFields|CommandLine|ClockTexts|ClockValue|NumericText|Reading|RecordFileValues|RecordFormat|RecordStore|Stats|TableValueText|StartUpLocale|HeadlessOptions|TextContrast)\\.")
set(_pty "^(SerialTest|PortMenuTest|ExchangeTest|ParserTest)\\.")
set(_e2e "^(EndToEndTest|HeadlessRun|RealDisplay)\\.")
foreach(_t IN LISTS talverion_tests_TESTS)
  if(_t MATCHES "${_e2e}")
    set(_label e2e)
  elseif(_t MATCHES "${_pty}")
    set(_label pty)
  elseif(_t MATCHES "${_unit}")
    set(_label unit)
  else()
    set(_label panels)
  endif()
  set_tests_properties("${_t}" PROPERTIES LABELS "${_label}")
endforeach()
foreach(_t IN LISTS talverion_rt_tests_TESTS)
  if(_t MATCHES "^(LineReadingTest|DispatchTest|OpenResultTest)\\.")
    set_tests_properties("${_t}" PROPERTIES LABELS "rt;pty")
  else()
    set_tests_properties("${_t}" PROPERTIES LABELS "rt;unit")
  endif()
endforeach()
foreach(_t IN LISTS talverion_report_tests_TESTS)
  set_tests_properties("${_t}" PROPERTIES LABELS "report;unit")
endforeach()
