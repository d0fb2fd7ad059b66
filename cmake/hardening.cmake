# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all), used by
# default for a developer's release builds too, so that what is tested is what users run:
# position-independent executables, a stack protector on functions with arrays or addresses
# taken, the checked forms of the C library's buffer functions, relocations read-only before
# main (full RELRO, bind now), and what later releases of dpkg-buildflags add: stack clash
# protection and, on x86, control-flow protection. debian/rules asks for the same.
#
# The package build configures with CMAKE_BUILD_TYPE=None and brings the same flags from
# dpkg-buildflags, so they are added here only for the release build types; a Debug build
# (-O0) could not fortify anyway. Under the sanitizers the checked functions are left out:
# AddressSanitizer intercepts the plain ones and would miss what the checked forms do.
option(LEXIDOR_HARDENING "Build release types with the distribution's hardening flags" ON)

include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(LEXIDOR_HARDENING AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    add_compile_options(-fstack-protector-strong)
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "LEXIDOR_HAS${flag}" result)
        check_cxx_compiler_flag(${flag} ${result})
        if(${result})
            add_compile_options(${flag})
        endif()
    endforeach()
    if(NOT LEXIDOR_SANITIZE AND NOT LEXIDOR_FUZZ)
        # -U first: a compiler that defines a level of its own would warn of a redefinition.
        add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    endif()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
