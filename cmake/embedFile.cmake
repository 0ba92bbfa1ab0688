# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol -P embedFile.cmake
# Writes a C++ source that defines `const unsigned char NAME[]` with the input's
# bytes and `const int NAMESize`, so the program carries a built file in itself.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} at build time.\n"
  "extern const unsigned char ${NAME}[] = {\n${bytes}\n};\n"
  "extern const int ${NAME}Size = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
