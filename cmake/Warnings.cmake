# Warnings for the project's own targets; the build stays free of them.
add_library(calvora_warnings INTERFACE)
target_compile_options(calvora_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough)
if(CMAKE_COMPILE_WARNING_AS_ERROR OR DEFINED ENV{CI})
  target_compile_options(calvora_warnings INTERFACE -Werror)
endif()
