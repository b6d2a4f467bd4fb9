# Writes a C++ source holding the bytes of a file as read-only data:
#   cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DSYMBOL=<name> -P EmbedFile.cmake
# defines aytumbo::<name> (unsigned char[]) and aytumbo::<name>Size (std::size_t).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Lines of 24 bytes keep the source readable to an editor.
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
"// Generated at build time from ${INPUT}; do not edit.\n"
"#include <cstddef>\n\n"
"namespace aytumbo\n{\n"
"extern const unsigned char ${SYMBOL}[];\n"
"extern const std::size_t ${SYMBOL}Size;\n"
"const unsigned char ${SYMBOL}[] = {\n    ${bytes}\n};\n"
"const std::size_t ${SYMBOL}Size = ${size};\n"
"} // namespace aytumbo\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
