# The page: the whole suite as one WebAssembly module for a browser (the `web` preset, with
# Debian's emscripten). It compiles exactly the sources the page needs, listed here, and
# nothing of display/sdl/, display/headless/, PNG, zlib, sockets or termios.
#
# `cmake --install` of this build gives a folder of static files to serve as they are.

set(VESK_WEB_CORE_SOURCES
  display/clock_text.cpp display/code_page_437.cpp display/console_font.cpp
  display/error_trap.cpp display/glyphs.cpp display/key_buffer.cpp display/key_mapping.cpp
  display/machine.cpp display/platform.cpp display/presentation_geometry.cpp
  display/program_files.cpp display/random_generator.cpp display/refresh_throttle.cpp
  display/rgb_image.cpp display/screen.cpp display/screenshot_names.cpp
  display/sound_effects.cpp display/stepped_clock.cpp display/terminal_text.cpp
  display/text_screen_image.cpp display/tone_queue.cpp display/tone_synthesiser.cpp
  display/utf8_text.cpp display/window_title.cpp
  game/battle_screen.cpp game/battle_start.cpp game/board_label_glyphs.cpp
  game/board_labels.cpp game/end_of_game.cpp game/fleet_placement.cpp game/game_keys.cpp
  game/game_state.cpp game/messages.cpp game/number_value.cpp game/pen_glyphs.cpp
  game/player_turn.cpp game/ship_data.cpp game/ship_pictures.cpp game/shot_resolution.cpp
  game/vesksolo.cpp
  opponent/computer_fleet.cpp opponent/computer_targeting.cpp
  launcher/launcher.cpp launcher/title_lettering.cpp launcher/title_screen.cpp
  link/built_in_modem.cpp link/built_in_modem_port.cpp link/dial_string.cpp
  link/input_queue.cpp link/link_error_screen.cpp link/link_games.cpp link/link_line.cpp
  link/link_messages.cpp link/link_setup.cpp link/phone_number_editor.cpp link/vesklink.cpp)
set(VESK_WEB_BACKEND_SOURCES
  display/web/browser_keys.cpp display/web/plain_console_font.cpp display/web/web_audio.cpp
  display/web/web_platform.cpp)
set(VESK_WEB_PAGE_SOURCES web/page_main.cpp web/unconnected_network.cpp)
set(VESK_WEB_LIBRARY ${CMAKE_SOURCE_DIR}/display/web/web_platform_library.js)

# The console font, unpacked at build time (the page has no zlib).
find_program(VESK_GZIP gzip REQUIRED)
set(VESK_CONSOLE_FONT "/usr/share/consolefonts/Lat15-VGA16.psf.gz" CACHE FILEPATH "PSF console font for the text screen")
set(VESK_PLAIN_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/console_font_psf.cpp)
add_custom_command(
  OUTPUT ${VESK_PLAIN_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${VESK_CONSOLE_FONT} -DOUTPUT=${VESK_PLAIN_FONT_SOURCE}
          -DGZIP=${VESK_GZIP} -P ${CMAKE_SOURCE_DIR}/web/embed_plain_font.cmake
  DEPENDS ${VESK_CONSOLE_FONT} ${CMAKE_SOURCE_DIR}/web/embed_plain_font.cmake
  COMMENT "Unpacking and embedding the console font")

# Exceptions carry the programs' errors and hand-overs; Asyncify lets every wait give the
# browser its turn. Its saved stacks hold the deepest wait (a tone wait inside a turn).
set(VESK_WEB_COMPILE_OPTIONS -fexceptions)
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
set(VESK_WEB_LINK_OPTIONS
  -fexceptions
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=['vesk_web_rest']"
  "-sASYNCIFY_REMOVE=[${VESK_WEB_NEVER_WAITING}]"
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[]
  "--js-library=${VESK_WEB_LIBRARY}"
  "--embed-file=${CMAKE_SOURCE_DIR}/data/VESKARON.DAT@/VESKARON.DAT")

add_executable(veskaron_page ${VESK_WEB_PAGE_SOURCES} ${VESK_WEB_BACKEND_SOURCES}
  ${VESK_WEB_CORE_SOURCES} ${VESK_PLAIN_FONT_SOURCE})
set_target_properties(veskaron_page PROPERTIES OUTPUT_NAME veskaron SUFFIX ".js"
  LINK_DEPENDS "${VESK_WEB_LIBRARY};${CMAKE_SOURCE_DIR}/data/VESKARON.DAT")
target_include_directories(veskaron_page PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(veskaron_page PRIVATE
  VESK_INSTALLED_DATA_DIR="/"
  VESK_DATA_DIR_FROM_PROGRAMS=".")
target_compile_options(veskaron_page PRIVATE ${VESK_WEB_COMPILE_OPTIONS})
target_link_options(veskaron_page PRIVATE ${VESK_WEB_LINK_OPTIONS})

# The page's own files beside the module.
# Its style sheet is inside it: a separate one would hold the module's script back until it
# arrived.
set(VESK_WEB_STATIC_FILES ${CMAKE_SOURCE_DIR}/web/index.html)
foreach(file ${VESK_WEB_STATIC_FILES})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${CMAKE_BINARY_DIR}/bin/${name} COPYONLY)
endforeach()

install(FILES ${VESK_WEB_STATIC_FILES}
  $<TARGET_FILE_DIR:veskaron_page>/veskaron.js $<TARGET_FILE_DIR:veskaron_page>/veskaron.wasm
  DESTINATION .)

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
target_compile_options(web_minimal_page PRIVATE ${VESK_WEB_COMPILE_OPTIONS})
target_link_options(web_minimal_page PRIVATE -fexceptions -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1)
target_link_options(web_minimal-bare_page PRIVATE -sENVIRONMENT=web)
