# AddressSanitizer and UndefinedBehaviorSanitizer for the Debug build of ./test.sh.
if(CALVORA_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
