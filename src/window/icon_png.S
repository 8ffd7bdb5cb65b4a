/* The window icon PNG, drawn at build time by tools/iconsynth.cpp (see
   src/window/CMakeLists.txt, which puts its folder on the include path). The same file
   assembles for ELF (Linux) and PE (Windows): read-only data is .rdata there, and the
   symbol type, size and stack note exist only in ELF. */
#ifdef _WIN32
    .section .rdata,"dr"
#else
    .section .rodata
#endif
    .global pulsewick_icon_png
    .global pulsewick_icon_png_end
#ifdef __ELF__
    .type pulsewick_icon_png, @object
#endif
    .balign 16
pulsewick_icon_png:
    .incbin "pulsewick_icon.png"
pulsewick_icon_png_end:
    .byte 0
#ifdef __ELF__
    .size pulsewick_icon_png, . - pulsewick_icon_png
    .section .note.GNU-stack,"",@progbits
#endif
