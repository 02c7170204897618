# Turns a gzip-compressed PSF console font into a C++ byte array (decompressed by the program at start).
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n#include <cstdint>\nnamespace vesk {\nextern const std::uint8_t kConsoleFontGzip[] = {${body}};\nextern const std::size_t kConsoleFontGzipSize = ${size};\n}  // namespace vesk\n")
