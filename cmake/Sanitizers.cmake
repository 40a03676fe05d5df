# AddressSanitizer and UndefinedBehaviorSanitizer for the Debug build of ./test.sh.
if(CALVORA_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
# The fuzz build: the same sanitizers under clang, with the coverage libFuzzer steers by; the
# harnesses link libFuzzer itself (fuzz/CMakeLists.txt).
if(CALVORA_FUZZ)
  set(_fuzz -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_fuzz})
  add_link_options(-fsanitize=address,undefined)
endif()
