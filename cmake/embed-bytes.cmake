# Writes a C++ source that holds a file's bytes as a constant:
#   cmake -DINPUT=FILE -DOUTPUT=SOURCE.cpp -DNAME=Identifier -P embed-bytes.cmake
# gives lingqiao::Identifier (const unsigned char[]) and lingqiao::IdentifierSize.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "embed-bytes: ${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n  " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Made at build time from ${name} (cmake/embed-bytes.cmake); not to be edited.\n"
  "#include <cstddef>\n\n"
  "namespace lingqiao {\n"
  "extern const unsigned char ${NAME}[] = {\n  ${bytes}\n};\n"
  "extern const std::size_t ${NAME}Size = sizeof(${NAME});\n"
  "}  // namespace lingqiao\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
