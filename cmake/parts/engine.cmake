# The engine's float arithmetic is specified operation by operation (gains, the master
# clamp, the sample conversions): no fusing of a multiply and an add into one instruction.
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/src/engine.cpp
  ${CMAKE_SOURCE_DIR}/src/audio_output.cpp
  PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
