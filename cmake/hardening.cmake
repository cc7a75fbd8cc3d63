# The hardening that Debian's build flags give a package (dpkg-buildflags with
# hardening=+all), in every build of the program and its tests, so that the package
# of cpack is as hardened as that of dpkg-buildpackage: a position-independent
# executable, the stack protector, the checked variants of the C library's functions,
# probes against a stack that jumps over its guard page, the processor's control-flow
# protection, and relocations read-only once every symbol is bound at start (the
# program's own -z now). A flag the compiler or the linker does not take is left out,
# as for a target without control-flow protection; the sanitizer builds go without the
# stack protector, the probes and the checked variants (below).
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Under the sanitizers, which check every access to the stack themselves, the stack
# protector and the stack-clash probes would only make the frames larger than the stack
# that tarsk states for the deepest line there.
set(hardening_flags -fcf-protection)
if(NOT (TARSK_SANITIZE OR TARSK_FUZZ))
  list(APPEND hardening_flags -fstack-protector-strong -fstack-clash-protection)
endif()
foreach(flag IN LISTS hardening_flags)
  string(MAKE_C_IDENTIFIER "TARSK_CXX_HAS${flag}" result)
  check_cxx_compiler_flag(${flag} ${result})
  if(${result})
    add_compile_options(${flag})
  endif()
endforeach()
# The stack that a start reaches down to at once (console/stackLimit.cpp) is probed
# every 64 KiB instead of at every page, each of which cost a page fault at every start:
# the main thread's stack has a guard gap of 1 MiB under Linux, which a step of 64 KiB
# cannot jump over. Every other frame is probed at every page.
if(TARSK_CXX_HAS_fstack_clash_protection)
  set(wide_probes --param=stack-clash-protection-guard-size=16
    --param=stack-clash-protection-probe-interval=16)
  check_cxx_compiler_flag("${wide_probes}" TARSK_CXX_HAS_WIDE_STACK_PROBES)
  if(TARSK_CXX_HAS_WIDE_STACK_PROBES)
    set_source_files_properties(console/stackLimit.cpp PROPERTIES COMPILE_OPTIONS "${wide_probes}")
  endif()
endif()
check_linker_flag(CXX "-Wl,-z,relro" TARSK_CAN_LINK_RELRO)
if(TARSK_CAN_LINK_RELRO)
  add_link_options(-Wl,-z,relro)
endif()

# The C library's checked variants of memcpy, read and the like where the size of the
# buffer is known, in an optimised build; not under the sanitizers, which check every
# access themselves, nor where CXXFLAGS chose already (as dpkg-buildflags' do).
if(NOT (TARSK_SANITIZE OR TARSK_FUZZ) AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
