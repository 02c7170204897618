# Unpacks a gzip-compressed PSF console font and turns it into a C++ byte array, for the page's
# build (which has no zlib to unpack it at start).
execute_process(COMMAND ${GZIP} -dc ${INPUT} OUTPUT_FILE ${OUTPUT}.psf RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Cannot unpack ${INPUT}")
endif()
file(READ ${OUTPUT}.psf bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n#include <cstdint>\nnamespace vesk {\nextern const std::uint8_t kConsoleFontPsf[] = {${body}};\nextern const std::size_t kConsoleFontPsfSize = ${size};\n}  // namespace vesk\n")
file(REMOVE ${OUTPUT}.psf)
