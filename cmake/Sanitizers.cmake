# AddressSanitizer and UndefinedBehaviorSanitizer for the Debug build of ./test.sh (the fuzz build
# has them too; its coverage is per library, cmake/CalvoraTargets.cmake).
if(CALVORA_SANITIZE OR CALVORA_FUZZ)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
