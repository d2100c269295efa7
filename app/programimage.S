// The program proper (its library without debugging information), carried
// inside the program's entry: see quenlivar.cpp.
	.section .rodata
	.balign 64
	.globl kProgramImage
kProgramImage:
	.incbin "quenlivar_program.image"
	.globl kProgramImageEnd
kProgramImageEnd:
	.section .note.GNU-stack,"",@progbits
