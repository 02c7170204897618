# The page: the whole suite as one WebAssembly module for a browser (the `web` preset, with
# Debian's emscripten), from the same layers as the programs (CMakeLists.txt builds them
# without PNG, SDL, sockets or termios) and the browser's backend.
#
# `cmake --install` of this build gives a folder of static files to serve as they are.

# The browser's backend (canvas, keyboard events, Web Audio, the wall clock), on the display
# core alone; the page's main (web/) runs the three programs' flows under it.
file(GLOB VESK_WEB_BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/display/web/*.cpp)
add_library(vesk_web STATIC ${VESK_WEB_BACKEND_SOURCES})
target_link_libraries(vesk_web PUBLIC vesk_display)
# The page's WebSocket network to the meeting service of its own origin, over its own
# JavaScript (the backend knows nothing of the link).
set(VESK_WEB_SOCKET_SOURCES web/websocket_network.cpp web/origin_socket.cpp)
set(VESK_WEB_SOCKET_LIBRARY ${CMAKE_SOURCE_DIR}/web/origin_socket_library.js)
set(VESK_WEB_PAGE_SOURCES web/page_main.cpp web/page_status.cpp ${VESK_WEB_SOCKET_SOURCES})
set(VESK_WEB_LIBRARY ${CMAKE_SOURCE_DIR}/display/web/web_platform_library.js)
# The page's own side: what shows beside the picture, the join link.
set(VESK_WEB_PAGE_LIBRARY ${CMAKE_SOURCE_DIR}/web/page_library.js)

# Exceptions (compiled into every layer) carry the programs' errors and hand-overs; Asyncify
# lets every wait give the browser its turn. Its saved stacks hold the deepest wait (a tone wait
# inside a turn).
# Asyncify instruments every function that might reach a wait, which takes in much of the
# standard library through its virtual calls and its calls that may throw. Strings, streams,
# locales and the file system never call back into the programs, so none of them can wait:
# left as they are, the module is a fifth smaller and starts sooner.
# The patterns name the standard library's own functions only (by their start), never a
# function of ours that merely takes a string or a path.
set(VESK_WEB_NEVER_WAITING
  basic_string locale ctype codecvt numpunct moneypunct collate num_get num_put __num_get
  __num_put time_get time_put __time_get money_put basic_ios ios_base basic_streambuf
  basic_filebuf basic_istream basic_ostream istreambuf_iterator ostreambuf_iterator
  __fs::filesystem)
list(TRANSFORM VESK_WEB_NEVER_WAITING REPLACE "(.+)" "'std::__2::\\1*'")
list(JOIN VESK_WEB_NEVER_WAITING "," VESK_WEB_NEVER_WAITING)
# Built for size (-Oz for wasm-opt and the JavaScript too; the smaller of Emscripten's memory
# allocators), which is what the page's first frame waits for on a slow line.
set(VESK_WEB_LINK_OPTIONS
  -fexceptions $<$<NOT:$<CONFIG:Debug>>:-Oz> -sMALLOC=emmalloc
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=['vesk_web_rest']"
  "-sASYNCIFY_REMOVE=[${VESK_WEB_NEVER_WAITING}]"
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[]
  "--js-library=${VESK_WEB_LIBRARY}" "--js-library=${VESK_WEB_SOCKET_LIBRARY}"
  "--js-library=${VESK_WEB_PAGE_LIBRARY}"
  "--embed-file=${CMAKE_SOURCE_DIR}/data/VESKARON.DAT@/VESKARON.DAT")

add_executable(veskaron_page ${VESK_WEB_PAGE_SOURCES})
target_link_libraries(veskaron_page PRIVATE vesk_launcher vesk_link vesk_link_transport vesk_web)
set_target_properties(veskaron_page PROPERTIES OUTPUT_NAME veskaron SUFFIX ".js"
  LINK_DEPENDS
  "${VESK_WEB_LIBRARY};${VESK_WEB_SOCKET_LIBRARY};${VESK_WEB_PAGE_LIBRARY};${CMAKE_SOURCE_DIR}/data/VESKARON.DAT")
target_link_options(veskaron_page PRIVATE ${VESK_WEB_LINK_OPTIONS})
# The link writes the module beside its script; named here, a fresh build knows where it
# comes from (Ninja refuses a dependency that no rule makes).
add_custom_command(TARGET veskaron_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E true
  BYPRODUCTS ${CMAKE_BINARY_DIR}/bin/veskaron.wasm)

# The page's own files beside the module: its HTML (its style sheet inside it: a separate one
# would hold the module's script back until it arrived), told the module's size so that its
# loading figure can count, and its icon (the app icon, drawn by tools/draw_app_icon on the
# desktop's build and kept in the sources).
set(VESK_WEB_PAGE ${CMAKE_BINARY_DIR}/bin/index.html)
add_custom_command(
  OUTPUT ${VESK_WEB_PAGE}
  COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_SOURCE_DIR}/web/index.html
          -DMODULE=$<TARGET_FILE_DIR:veskaron_page>/veskaron.wasm -DOUTPUT=${VESK_WEB_PAGE}
          -P ${CMAKE_SOURCE_DIR}/web/fill_page.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/fill_page.cmake veskaron_page
  COMMENT "Writing the page with its module's size")
configure_file(${CMAKE_SOURCE_DIR}/web/favicon.ico ${CMAKE_BINARY_DIR}/bin/favicon.ico COPYONLY)
set(VESK_WEB_SITE_FILES ${VESK_WEB_PAGE} ${CMAKE_BINARY_DIR}/bin/veskaron.js
  ${CMAKE_BINARY_DIR}/bin/veskaron.wasm ${CMAKE_BINARY_DIR}/bin/favicon.ico)
# Each file's gzipped sibling, which a server sends to browsers that take gzip (veskaron-meet
# --web does; nginx's gzip_static too): -9 for the smallest, -n so that neither the name nor
# the time goes in and every build gives the same bytes.
set(VESK_WEB_SITE_SIBLINGS "")
# (The module's files come from the link, which CMake knows only as the page's target.)
foreach(file ${VESK_WEB_SITE_FILES})
  add_custom_command(
    OUTPUT ${file}.gz
    COMMAND ${VESK_GZIP} -9nkf ${file}
    DEPENDS ${file} veskaron_page
    COMMENT "Compressing ${file}")
  list(APPEND VESK_WEB_SITE_SIBLINGS ${file}.gz)
endforeach()
add_custom_target(web_site ALL DEPENDS ${VESK_WEB_SITE_FILES} ${VESK_WEB_SITE_SIBLINGS})

# `cmake --install` of this build gives the whole site: the files and their siblings.
install(FILES ${VESK_WEB_SITE_FILES} ${VESK_WEB_SITE_SIBLINGS} DESTINATION .)

# The benchmark's floors (bench/web-page): pages of the same toolchain that draw one frame, one
# with the page's runtime (exceptions, Asyncify, the file system), one bare. Built beside the
# page, never installed.
foreach(floor minimal minimal-bare)
  add_executable(web_${floor}_page bench/web_minimal_page/minimal_page.cpp)
  set_target_properties(web_${floor}_page PROPERTIES OUTPUT_NAME ${floor} SUFFIX ".js")
  configure_file(${CMAKE_SOURCE_DIR}/bench/web_minimal_page/minimal.html
    ${CMAKE_BINARY_DIR}/bin/${floor}.html COPYONLY)
endforeach()
file(READ ${CMAKE_BINARY_DIR}/bin/minimal-bare.html VESK_BARE_PAGE)
string(REPLACE "minimal.js" "minimal-bare.js" VESK_BARE_PAGE "${VESK_BARE_PAGE}")
file(WRITE ${CMAKE_BINARY_DIR}/bin/minimal-bare.html "${VESK_BARE_PAGE}")
target_link_options(web_minimal_page PRIVATE -fexceptions -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1)
# Bare: without the exceptions the layers are built with.
target_compile_options(web_minimal-bare_page PRIVATE -fno-exceptions)
target_link_options(web_minimal-bare_page PRIVATE -sENVIRONMENT=web)

# The browser tests' probe of the WebSocket network (tests/web/socket_probe.cpp): the network
# alone, driven from the test's JavaScript against a real meeting service. Built beside the
# page, never installed.
add_executable(web_socket_probe tests/web/socket_probe.cpp ${VESK_WEB_SOCKET_SOURCES})
target_link_libraries(web_socket_probe PRIVATE vesk_link_transport)
set_target_properties(web_socket_probe PROPERTIES OUTPUT_NAME socket_probe SUFFIX ".js"
  LINK_DEPENDS "${VESK_WEB_SOCKET_LIBRARY}")
target_link_options(web_socket_probe PRIVATE -sENVIRONMENT=web -sEXIT_RUNTIME=0
  "--js-library=${VESK_WEB_SOCKET_LIBRARY}"
  "-sEXPORTED_FUNCTIONS=['_probe_buffer','_probe_buffer_size','_probe_call','_probe_poll','_probe_send','_probe_receive','_probe_ended','_probe_hang_up']"
  "-sEXPORTED_RUNTIME_METHODS=['HEAPU8']")
configure_file(${CMAKE_SOURCE_DIR}/tests/web/socket_probe.html
  ${CMAKE_BINARY_DIR}/bin/socket_probe.html COPYONLY)
