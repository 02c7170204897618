# Turns a gzip-compressed PSF console font into a C++ byte array of the unpacked font, so that
# the programs need no decompressor. Arguments: -DGZIP= -DINPUT= -DOUTPUT=
# Its folder first: Ninja makes the folders of a command's outputs, Makefiles do not.
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${GZIP} -dc ${INPUT} OUTPUT_FILE ${OUTPUT}.psf RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack the console font ${INPUT}")
endif()
file(READ ${OUTPUT}.psf bytes HEX)
file(REMOVE ${OUTPUT}.psf)
string(LENGTH "${bytes}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${bytes}")
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT} "// Generated from the console font ${name}; do not edit.\n#include <cstddef>\n#include <cstdint>\nnamespace vesk {\nextern const std::uint8_t kConsoleFontPsf[] = {${body}};\nextern const std::size_t kConsoleFontPsfSize = ${size};\n}  // namespace vesk\n")
