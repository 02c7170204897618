# CTest labels by what a test needs and costs, read from the test files themselves when CMake
# configures, so that a new test is labelled as the ones like it are, with no list to keep:
#   socket   real TCP sockets, loopback only: the file (or a tests/ header it includes) includes
#            the socket headers or Asio's TCP, or builds the modem over TCP/IP
#   threads  more than one thread: it starts threads (std::thread, std::jthread, std::async), or
#            drives code that runs one of its own (the SDL audio device's callback, the TCP
#            network's name lookups); the tsan preset runs these
#   slow     waits on the wall clock for seconds: modems paced at 300 bit/s with their first
#            ring's second (steady_port_clock), a real veskaron-meet process, or durations
#            measured on the steady clock; the quick preset leaves these out
# (window, browser and fuzz are given where those tests are added.) A file's labels go to every
# test suite it defines; each set of labels is one discovery of the binary's tests, filtered to
# those suites, and the rest is one more. Every test has a CTest timeout, so that a hang ends as
# a failure that says so (a minute; five under the sanitizers, below).

include(GoogleTest)

# A minute for any test of an optimised build, under load; the sanitizers' builds (unoptimised,
# every access checked) run the same tests up to forty times slower: LinkSilentPeer's two hours of
# virtual time per read point take 0.6 s in the default build and 48 s under AddressSanitizer.
if(VESK_SANITIZE OR VESK_THREAD_SANITIZE)
  set(VESK_TEST_TIMEOUT_SECONDS 300)
else()
  set(VESK_TEST_TIMEOUT_SECONDS 60)
endif()

set(VESK_SOCKET_SIGNS
  "#include <(sys/socket|netinet/[a-z]+|arpa/inet)\\.h>|boost/asio/ip/tcp\\.hpp|link/transport/(tcp_network|port_settings)\\.h")
set(VESK_THREADS_SIGNS
  "std::(j?thread|async)[^:]|display/sdl/audio_output\\.h|link/transport/(tcp_network|port_settings)\\.h")
set(VESK_SLOW_SIGNS "steady_port_clock\\(|MeetingServiceProcess|steady_clock::now\\(\\) - ")

# vesk_test_file_text(FILE OUT): the file's text and that of the tests' own headers it includes,
# and theirs.
function(vesk_test_file_text file out)
  set(text "")
  set(pending ${file})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT EXISTS ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    file(READ ${current} content)
    string(APPEND text "${content}")
    string(REGEX MATCHALL "#include \"tests/[^\"]+\\.h\"" includes "${content}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "#include \"([^\"]+)\"" "${CMAKE_SOURCE_DIR}/\\1" header "${include}")
      list(APPEND pending ${header})
    endforeach()
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# vesk_discover_labelled_tests(TARGET SOURCES... [WORKING_DIRECTORY DIR]): gtest_discover_tests
# for TARGET, its tests labelled by the rules above.
function(vesk_discover_labelled_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WORKING_DIRECTORY" "SOURCES")
  set(options DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  if(arg_WORKING_DIRECTORY)
    list(APPEND options WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
  set(suites "")
  foreach(source IN LISTS arg_SOURCES)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    vesk_test_file_text(${source} text)
    set(labels "")
    foreach(label socket threads slow)
      string(TOUPPER ${label} sign)
      if(text MATCHES "${VESK_${sign}_SIGNS}")
        list(APPEND labels ${label})
      endif()
    endforeach()
    file(READ ${source} own)
    string(REGEX MATCHALL "(^|\n)TEST(_F|_P)?\\([A-Za-z0-9_]+," defined "${own}")
    foreach(definition IN LISTS defined)
      string(REGEX REPLACE ".*\\(([A-Za-z0-9_]+),$" "\\1" suite "${definition}")
      list(APPEND suites ${suite})
      # A suite named in several files takes the labels of all of them.
      list(APPEND suite_labels_${suite} ${labels})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)

  set(groups "")
  set(labelled_filter "")
  foreach(suite IN LISTS suites)
    if(NOT suite_labels_${suite})
      continue()
    endif()
    list(REMOVE_DUPLICATES suite_labels_${suite})
    list(SORT suite_labels_${suite})
    string(JOIN "_" group ${suite_labels_${suite}})
    list(APPEND groups ${group})
    # Parameterised suites are named PREFIX/Suite.
    list(APPEND filter_${group} "${suite}.*" "*/${suite}.*")
    list(APPEND labelled_filter "${suite}.*" "*/${suite}.*")
  endforeach()
  list(REMOVE_DUPLICATES groups)
  # gtest_discover_tests passes a property's value on as words, which splits a list of labels:
  # each group's tests are named in a list of their own, and a file CTest reads after the
  # discovered tests labels them.
  set(labelling ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  set(labelling_text "")
  foreach(group IN LISTS groups)
    string(REPLACE "_" ";" labels "${group}")
    string(JOIN ":" filter ${filter_${group}})
    gtest_discover_tests(${target} ${options} TEST_FILTER "${filter}"
                         TEST_LIST ${target}_${group}_TESTS
                         PROPERTIES TIMEOUT ${VESK_TEST_TIMEOUT_SECONDS})
    string(APPEND labelling_text
      "if(${target}_${group}_TESTS)\n"
      "  set_tests_properties(\${${target}_${group}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
      "endif()\n")
  endforeach()
  string(JOIN ":" rest ${labelled_filter})
  if(rest)
    set(rest "*-${rest}")
  else()
    set(rest "*")
  endif()
  gtest_discover_tests(${target} ${options} TEST_FILTER "${rest}"
                       PROPERTIES TIMEOUT ${VESK_TEST_TIMEOUT_SECONDS})
  file(WRITE ${labelling} "${labelling_text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labelling})
endfunction()
