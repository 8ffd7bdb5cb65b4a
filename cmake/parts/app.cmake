# The App's end-to-end test: the real program in picture mode under Xvfb.
add_executable(png_check tests/png_check.cpp)

if(TARGET pulsewick)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME app_shots_main
             COMMAND ${CMAKE_SOURCE_DIR}/tests/shots_main_test.sh
                     $<TARGET_FILE:pulsewick> $<TARGET_FILE:png_check>)
    # SDL's D-Bus buffer is not ours (see tests/lsan_window.supp); one Xvfb test at a time.
    set_tests_properties(app_shots_main PROPERTIES TIMEOUT 320 RESOURCE_LOCK xvfb
      ENVIRONMENT "SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan_window.supp:print_suppressions=0")
  else()
    message(STATUS "xvfb-run not found: the picture-mode test is not run")
  endif()
endif()
