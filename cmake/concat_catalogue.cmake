# Joins message-text fragments (id<TAB>text lines) into one catalogue file.
# Each fragment ends with a line feed in the result, so a fragment without a
# final line feed cannot glue its last line to the next fragment's first.
set(result "")
foreach(f IN LISTS FILES)
  file(READ ${f} text)
  string(APPEND result "${text}")
  if(NOT text MATCHES "\n$" AND NOT text STREQUAL "")
    string(APPEND result "\n")
  endif()
endforeach()
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(WRITE ${OUT}.tmp "${result}")
file(RENAME ${OUT}.tmp ${OUT})
