# Release hardening for the program and everything built with it: a position
# independent executable, stack canaries, probed stack growth, checked string
# and memory calls, relocations made read-only before main, and control-flow
# protection where the compiler has them. scripts/check-hardening.sh checks
# a built program.

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "KOROMI_HAVE${flag}" have)
  check_cxx_compiler_flag(${flag} ${have})
  if(${have})
    add_compile_options(${flag})
  endif()
endforeach()
add_link_options(LINKER:-z,relro LINKER:-z,now)

# The checked calls need the optimiser to know the object sizes. The fuzzers'
# sanitizers check memory themselves, and fortified calls would go around them.
if(NOT KOROMI_FUZZ)
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
