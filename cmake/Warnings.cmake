# Warnings for the project's own targets; the build stays free of them.
add_library(calvora_warnings INTERFACE)
target_compile_options(calvora_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
  # gcc only: clang has no such option (the tree also builds with clang, for the fuzzers).
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
if(CMAKE_COMPILE_WARNING_AS_ERROR OR DEFINED ENV{CI})
  target_compile_options(calvora_warnings INTERFACE -Werror)
endif()
