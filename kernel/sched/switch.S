// Process switch: calling a process, leaving the frames of a process that
// waits inside a procedure, putting its saved stack back, and saving the
// general registers. cdecl, frame pointers kept.
//
// Offsets used here: process record 4 resume address, 20 exit address,
// 24 continuation cell, 28 saved length, 32 saved copy, 40 context word;
// block header 80 saved length, 84 saved copy of the called process.

        .text

// Position-independent access to the kernel words: each routine finds the
// GOT with one of these and addresses the words relative to it.
        .macro  GOT reg
        call    .Lpc_\reg
        addl    $_GLOBAL_OFFSET_TABLE_, %\reg
        .endm
.Lpc_ebx:
        movl    (%esp), %ebx
        ret
.Lpc_ecx:
        movl    (%esp), %ecx
        ret
.Lpc_eax:
        movl    (%esp), %eax
        ret
.Lpc_ebp:
        movl    (%esp), %ebp
        ret

// void run_process(uint32_t entry)
// Calls the process code at entry. The outermost frame of the process gets
// the frame pointer process_base. The call is made with the stack aligned so
// that compiled callbacks (reached through callback thunks) see the
// alignment they expect.
        .globl  run_process
        .type   run_process, @function
run_process:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        GOT     ebx
        movl    8(%ebp), %eax
        movl    %eax, running_entry@GOTOFF(%ebx)
        movl    current_process@GOTOFF(%ebx), %ecx
        testl   %ecx, %ecx
        jz      1f
        movl    kernel_header@GOTOFF(%ebx), %edx
        movl    28(%ecx), %esi
        movl    %esi, 80(%edx)
        movl    32(%ecx), %esi
        movl    %esi, 84(%edx)
        movl    40(%ecx), %esi
        movl    %esi, context_word@GOTOFF(%ebx)
1:      andl    $-16, %esp
        subl    $8, %esp
        leal    -8(%esp), %ecx
        movl    %ecx, process_base@GOTOFF(%ebx)
        call    *%eax
        GOT     ebx
        movl    $0, current_process@GOTOFF(%ebx)
        leal    -12(%ebp), %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret
        .size   run_process, .-run_process

// void resume_saved_frame(void)
// Leaves every frame up to the process base, sets the stack pointer to the
// saved stack mark, parks the resume address in the continuation cell,
// makes the cell's address + 4 the resume address and jumps to the exit.
        .globl  resume_saved_frame
        .type   resume_saved_frame, @function
resume_saved_frame:
        GOT     eax
1:      cmpl    process_base@GOTOFF(%eax), %ebp
        je      2f
        movl    (%ebp), %ebp
        jmp     1b
2:      movl    saved_stack_mark@GOTOFF(%eax), %esp
        movl    current_process@GOTOFF(%eax), %ecx
        movl    24(%ecx), %edx
        movl    4(%ecx), %eax
        movl    %eax, (%edx)
        leal    4(%edx), %eax
        movl    %eax, 4(%ecx)
        jmp     *20(%ecx)
        .size   resume_saved_frame, .-resume_saved_frame

// restore_process_stack, entered with the continuation address in %eax.
// L = saved length (header word 80), S = process_base - saved_stack_mark,
// K = saved_frame_length, C = copy (header word 84). The copy goes back to
// process_base - L, except the S - K bytes of the process's own frame that
// precede its last K bytes; the frame chain is relinked, the first image
// word becomes the frame pointer and execution continues at %eax.
        .globl  restore_process_stack
        .type   restore_process_stack, @function
restore_process_stack:
        GOT     ecx
        movl    kernel_header@GOTOFF(%ecx), %edx
        movl    process_base@GOTOFF(%ecx), %ecx
        subl    80(%edx), %ecx
        movl    %ecx, %esp
        pushl   %esi
        pushl   %edi
        pushl   %eax
        pushl   %ebx
        GOT     ebx
        movl    84(%edx), %esi
        movl    %ecx, %edi
        movl    80(%edx), %ecx
        movl    process_base@GOTOFF(%ebx), %eax
        subl    saved_stack_mark@GOTOFF(%ebx), %eax
        subl    %eax, %ecx
        cld
        rep movsb
        subl    saved_frame_length@GOTOFF(%ebx), %eax
        addl    %eax, %esi
        addl    %eax, %edi
        movl    saved_frame_length@GOTOFF(%ebx), %ecx
        rep movsb
        movl    process_base@GOTOFF(%ebx), %ecx
        subl    80(%edx), %ecx
        movl    %ecx, %esi
1:      movl    (%esi), %eax
        addl    %ecx, %eax
        movl    %eax, (%esi)
        cmpl    process_base@GOTOFF(%ebx), %eax
        je      2f
        movl    %eax, %esi
        jmp     1b
2:      popl    %ebx
        popl    %eax
        popl    %edi
        popl    %esi
        popl    %ebp
        jmp     *%eax
        .size   restore_process_stack, .-restore_process_stack

// void subprogram_wait(resume, sensitivity list, time-out address)
// A wait inside a procedure: marks this frame, saves the stack from the
// last argument slot up to the process base, then waits as process_wait_on.
        .globl  subprogram_wait
        .type   subprogram_wait, @function
subprogram_wait:
        pushl   %ebp
        movl    %esp, %ebp
        GOT     ecx
        movl    %ebp, frame_mark@GOTOFF(%ecx)
        pushl   $12
        call    save_process_stack
        addl    $4, %esp
        pushl   16(%ebp)
        pushl   12(%ebp)
        pushl   8(%ebp)
        call    process_wait_on
        addl    $12, %esp
        popl    %ebp
        ret
        .size   subprogram_wait, .-subprogram_wait

// save_registers / restore_registers: the six general registers other than
// the stack and frame pointers, to and from register_save_area.
        .globl  save_registers
        .type   save_registers, @function
save_registers:
        pushl   %ebp
        GOT     ebp
        movl    %eax, register_save_area@GOTOFF(%ebp)
        movl    %ebx, register_save_area+4@GOTOFF(%ebp)
        movl    %ecx, register_save_area+8@GOTOFF(%ebp)
        movl    %edx, register_save_area+12@GOTOFF(%ebp)
        movl    %esi, register_save_area+16@GOTOFF(%ebp)
        movl    %edi, register_save_area+20@GOTOFF(%ebp)
        popl    %ebp
        ret
        .size   save_registers, .-save_registers

        .globl  restore_registers
        .type   restore_registers, @function
restore_registers:
        pushl   %ebp
        GOT     ebp
        movl    register_save_area@GOTOFF(%ebp), %eax
        movl    register_save_area+4@GOTOFF(%ebp), %ebx
        movl    register_save_area+8@GOTOFF(%ebp), %ecx
        movl    register_save_area+12@GOTOFF(%ebp), %edx
        movl    register_save_area+16@GOTOFF(%ebp), %esi
        movl    register_save_area+20@GOTOFF(%ebp), %edi
        popl    %ebp
        ret
        .size   restore_registers, .-restore_registers

        .section .note.GNU-stack,"",@progbits
