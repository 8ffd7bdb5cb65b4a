# Dropouts through PulseAudio: a private server with a null sink, its monitor recorded and
# compared sample for sample with the engine's output. Timing under a sanitizer says
# nothing, so only the plain build has it; without a PulseAudio server it is skipped.
if(PULSEWICK_SANITIZE STREQUAL "")
  add_executable(pulse_playback tests/pulse_playback.cpp)
  target_compile_options(pulse_playback PRIVATE ${PULSEWICK_WARNINGS})
  target_link_libraries(pulse_playback PRIVATE pulsewick_core)
  add_test(NAME pulse_dropouts
           COMMAND ${CMAKE_SOURCE_DIR}/tests/pulse_dropouts.sh $<TARGET_FILE:pulse_playback> 18 480 2)
  set_tests_properties(pulse_dropouts PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
endif()
