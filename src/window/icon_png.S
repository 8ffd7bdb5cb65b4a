/* The window icon PNG, drawn at build time by tools/iconsynth.cpp (see
   src/window/CMakeLists.txt, which puts its folder on the include path). */
    .section .rodata
    .global pulsewick_icon_png
    .global pulsewick_icon_png_end
    .type pulsewick_icon_png, @object
    .balign 16
pulsewick_icon_png:
    .incbin "pulsewick_icon.png"
pulsewick_icon_png_end:
    .byte 0
    .size pulsewick_icon_png, . - pulsewick_icon_png

    .section .note.GNU-stack,"",@progbits
