/* uint32_t lingqiao_call_thunk(uint32_t function, const uint32_t arguments[10])  (cdecl)
 *
 * Calls `function` with the ten arguments pushed right to left, as stdcall and cdecl both
 * expect them. A stdcall callee removes as many of them as it takes, a cdecl callee none;
 * either way the stack pointer is put back from %ebx, which every callee preserves. */
	.text
	.globl	_lingqiao_call_thunk
	.def	_lingqiao_call_thunk; .scl 2; .type 32; .endef
_lingqiao_call_thunk:
	pushl	%ebp
	movl	%esp, %ebp
	pushl	%ebx
	pushl	%esi
	movl	8(%ebp), %eax		/* function */
	movl	12(%ebp), %esi		/* arguments */
	movl	%esp, %ebx		/* the caller's stack pointer, kept across the call */
	andl	$-16, %esp		/* 16-byte alignment at the call, as GCC-built callees assume */
	subl	$8, %esp		/* 8 + 40 bytes of arguments keep it */
	pushl	36(%esi)
	pushl	32(%esi)
	pushl	28(%esi)
	pushl	24(%esi)
	pushl	20(%esi)
	pushl	16(%esi)
	pushl	12(%esi)
	pushl	8(%esi)
	pushl	4(%esi)
	pushl	0(%esi)
	call	*%eax
	movl	%ebx, %esp
	popl	%esi
	popl	%ebx
	popl	%ebp
	ret
