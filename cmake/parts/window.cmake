# Tests of the window: the real window in Xvfb (window_smoke), and the program as a
# process (the command line's errors, and one run that takes a picture and exits 0).
add_executable(window_smoke tests/window_smoke.cpp)
target_compile_options(window_smoke PRIVATE ${PULSEWICK_WARNINGS})
target_link_libraries(window_smoke PRIVATE pulsewick_core)

# SDL's D-Bus connection keeps a buffer until exit: tests/lsan_window.supp names it.
# xvfb-run -a picks a free display number racily, so the Xvfb tests take turns (other
# components' Xvfb tests can use the same lock name).
set(PULSEWICK_WINDOW_TEST_ENV
  "SDL_AUDIODRIVER=dummy"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan_window.supp:print_suppressions=0")

find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  foreach(scenario mesh close signal)
    set(extra "")
    if(scenario STREQUAL "mesh")
      set(extra ${CMAKE_CURRENT_BINARY_DIR}/window_smoke.png)
    endif()
    add_test(NAME window_smoke_${scenario}
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24"
              $<TARGET_FILE:window_smoke> ${scenario} ${extra})
    set_tests_properties(window_smoke_${scenario} PROPERTIES
      ENVIRONMENT "${PULSEWICK_WINDOW_TEST_ENV}" RESOURCE_LOCK xvfb)
  endforeach()
endif()

if(TARGET pulsewick)
  # name | arguments separated by | | the expected error text
  set(PULSEWICK_CMDLINE_CASES
    "size_zero|--size|0x0|--size needs WxH"
    "help|--help|unknown option --help"
    "data_without_value|--data|--data needs a value")
  foreach(case ${PULSEWICK_CMDLINE_CASES})
    string(REPLACE "|" ";" parts "${case}")
    list(POP_FRONT parts name)
    list(POP_BACK parts message)
    string(REPLACE ";" "|" args "${parts}")
    add_test(NAME cmdline_process_${name}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:pulsewick> "-DARGS=${args}"
              "-DMESSAGE=${message}"
              -P ${CMAKE_SOURCE_DIR}/tests/cmdline_process.cmake)
  endforeach()

  if(XVFB_RUN)
    add_test(NAME program_picture
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24"
              ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:pulsewick>
              -DDIR=${CMAKE_CURRENT_BINARY_DIR}/program_picture
              -P ${CMAKE_SOURCE_DIR}/tests/program_picture.cmake)
    set_tests_properties(program_picture PROPERTIES
      ENVIRONMENT "${PULSEWICK_WINDOW_TEST_ENV}" RESOURCE_LOCK xvfb)
  endif()
endif()
