# The engine's float arithmetic is exact operation by operation (gains, the master
# clamp, the sample conversions): no fusing of a multiply and an add into one instruction.
# GCC's -O2 vectorizes only loops that need no runtime checks; the mixing and conversion
# loops need an aliasing check, so they get the ordinary cost model.
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/src/engine.cpp
  ${CMAKE_SOURCE_DIR}/src/audio_output.cpp
  PROPERTIES COMPILE_OPTIONS "-ffp-contract=off;$<$<CXX_COMPILER_ID:GNU>:-fvect-cost-model=dynamic>")
