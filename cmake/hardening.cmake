# The flags Debian builds its packages with, all hardening on (dpkg-buildflags with hardening=+all): fortified
# calls, the strong stack protector, stack clash protection, control-flow protection where the processor has it,
# read-only relocations bound at start (relro, now) and a position-independent program. Older dpkg (Debian 12's)
# does not know the stack clash and control-flow flags; they are added here where the compiler takes them, and so
# is everything else where there is no dpkg-buildflags. A package build (debian/rules) gets the same flags from dh
# and turns this off; so do the sanitizer and fuzzing builds, whose checks do the fortified calls' work.
option(QUORVELLE_HARDENING "Build with Debian's hardening flags (dpkg-buildflags, hardening=+all)" ON)
if(NOT QUORVELLE_HARDENING)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(hardening_compile "")
set(hardening_link "")
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS}
                            --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND hardening_link ${flags})
    else()
      list(APPEND hardening_compile ${flags})
    endif()
  endforeach()
endif()

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "HAS${flag}" known)
  if(NOT flag IN_LIST hardening_compile)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      list(APPEND hardening_compile ${flag})
    endif()
  endif()
endforeach()
if(NOT hardening_compile MATCHES "_FORTIFY_SOURCE")
  list(APPEND hardening_compile -D_FORTIFY_SOURCE=2)
endif()
foreach(flag -Wl,-z,relro -Wl,-z,now)
  if(NOT flag IN_LIST hardening_link)
    list(APPEND hardening_link ${flag})
  endif()
endforeach()

add_compile_options(${hardening_compile})
add_link_options(${hardening_link})
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
