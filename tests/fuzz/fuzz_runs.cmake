# The bounded fuzzing runs (tools/run-fuzz), each target of tests/fuzz a CTest test Fuzz.TARGET
# labelled fuzz, on the fuzz preset's build beside this one, which their fixture fuzz_build
# makes (Fuzz.Built). Without clang that fixture and the runs are skipped (77), unless CI is set.
set(VESK_FUZZ_SKIP_UNLESS_CI
  "if ! command -v clang++ >/dev/null; then echo 'clang++ missing (tools/install-dependencies --for-tests)'; [ -n \"\${CI:-}\" ] && exit 1; exit 77; fi")
add_test(NAME Fuzz.Built
  COMMAND bash -c "${VESK_FUZZ_SKIP_UNLESS_CI}; cmake --preset fuzz >/dev/null && cmake --build --preset fuzz"
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
# Building every layer again with the fuzzing instrumentation takes minutes on a busy machine.
set_tests_properties(Fuzz.Built PROPERTIES FIXTURES_SETUP fuzz_build LABELS "fuzz;slow"
                                           TIMEOUT 1200 SKIP_RETURN_CODE 77)
file(GLOB VESK_FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
foreach(source IN LISTS VESK_FUZZ_TARGET_SOURCES)
  get_filename_component(name ${source} NAME_WE)
  add_test(NAME Fuzz.${name}
    COMMAND bash -c "${VESK_FUZZ_SKIP_UNLESS_CI}; tools/run-fuzz --no-build ${name}"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  # A run is held to 30 s by itself (tools/run-fuzz); the rest is for a busy machine.
  set_tests_properties(Fuzz.${name} PROPERTIES FIXTURES_REQUIRED fuzz_build LABELS "fuzz;slow"
                                               TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()
