# The page's checks in headless Chromium (tests/web/), each entry of a script's CHECKS table (a
# line with the check's name and its function) a CTest test of that name, labelled browser. Their
# fixture web_page is the web preset built beside this build and installed into a site folder
# (Web.PageInstalled); this build's own programs and tools (veskaron-meet, VESKLINK,
# render_web_references) are built before CTest runs.
find_program(VESK_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(VESK_WEB_SITE ${CMAKE_BINARY_DIR}/web-site)
# The web preset's build folder, where the socket probe of the meeting checks is.
set(VESK_WEB_BIN ${CMAKE_SOURCE_DIR}/build/web/bin)

add_test(NAME Web.PageInstalled
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/install_page.sh ${CMAKE_SOURCE_DIR} ${VESK_WEB_SITE})
# Building the page with Emscripten takes minutes on a busy machine.
set_tests_properties(Web.PageInstalled PROPERTIES FIXTURES_SETUP web_page LABELS "browser;slow"
                                                  TIMEOUT 1200 SKIP_RETURN_CODE 77)

# vesk_browser_checks(SCRIPT ARGUMENTS...): a test for each entry of tests/web/SCRIPT.py's CHECKS,
# which runs the script with ARGUMENTS and the check's name.
function(vesk_browser_checks script)
  set(path ${CMAKE_SOURCE_DIR}/tests/web/${script}.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(STRINGS ${path} entries REGEX "^ *\\(\"[A-Za-z]+\\.[A-Za-z0-9]+\", *(check_[a-z0-9_]+\\),)?$")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^ *\\(\"([^\"]+)\".*" "\\1" name "${entry}")
    add_test(NAME ${name} COMMAND ${VESK_PYTHON} ${path} ${ARGN} ${name})
    # A page in a browser, whole games of it among them: minutes under load. Each check has a
    # browser or two of its own, so two processors' worth.
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED web_page
      LABELS "browser;slow;socket" TIMEOUT 600 SKIP_RETURN_CODE 77 PROCESSORS 2)
  endforeach()
endfunction()

vesk_browser_checks(browser_test ${VESK_WEB_SITE} $<TARGET_FILE:render_web_references>)
vesk_browser_checks(meeting_test ${VESK_WEB_SITE} ${CMAKE_BINARY_DIR}/bin ${VESK_WEB_BIN})
vesk_browser_checks(touch_test ${VESK_WEB_SITE} $<TARGET_FILE:render_web_references>)
vesk_browser_checks(joining_test ${VESK_WEB_SITE} ${CMAKE_BINARY_DIR}/bin)
