# The built-in drum kit. tools/kitsynth/kitsynth.cpp synthesizes the 45 WAV files at build time (it,
# not a folder of recordings, is the kit's source) into build/assets/kit/, together with an
# assembler file that embeds each file with .incbin between a start and an end symbol;
# src/kit_samples.cpp turns those symbols into the kit table. A change of the synthesizer
# rebuilds the kit and the library.

add_executable(kitsynth tools/kitsynth/kitsynth.cpp)
# A host tool: built without this build's sanitizers, so that it runs quickly and anywhere
# (a ThreadSanitizer program cannot start on every kernel), but with the same warnings.
set_property(TARGET kitsynth PROPERTY COMPILE_OPTIONS ${PULSEWICK_WARNINGS})
set_property(TARGET kitsynth PROPERTY LINK_OPTIONS "")

set(PULSEWICK_KIT_DIR ${CMAKE_BINARY_DIR}/assets/kit)
set(PULSEWICK_KIT_ASM ${PULSEWICK_KIT_DIR}/kit_samples.S)
add_custom_command(
  OUTPUT ${PULSEWICK_KIT_ASM}
  COMMAND kitsynth ${PULSEWICK_KIT_DIR}
  DEPENDS kitsynth
  COMMENT "Synthesizing the built-in drum kit"
  VERBATIM)
target_sources(pulsewick_core PRIVATE ${PULSEWICK_KIT_ASM})
