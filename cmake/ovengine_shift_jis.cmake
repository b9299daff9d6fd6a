# ovengine_use_shift_jis(target): the target's narrow string literals are
# compiled to Shift-JIS (code page 932), the engine's text encoding, so source
# files may hold Japanese text as plain UTF-8.
#
# Needs GCC (its -fexec-charset, through iconv); other compilers stop the
# configuration with a message, unless OVENGINE_SHIFT_JIS_OPTIONAL is set, when
# the literals stay UTF-8 and a warning says so.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

function(ovengine_use_shift_jis target)
    if(NOT DEFINED OVENGINE_SHIFT_JIS_WORKS)
        set(CMAKE_REQUIRED_FLAGS "-fexec-charset=CP932")
        # The character below ends in the byte 0x5C in Shift-JIS; the check
        # proves the conversion, not just that the flag is accepted.
        check_cxx_source_compiles([=[
            static_assert(sizeof("表") == 3 && static_cast<unsigned char>("表"[0]) == 0x95 &&
                          static_cast<unsigned char>("表"[1]) == 0x5C, "CP932");
            int main() { return 0; }
        ]=] OVENGINE_SHIFT_JIS_WORKS)
    endif()
    if(NOT OVENGINE_SHIFT_JIS_WORKS AND OVENGINE_SHIFT_JIS_OPTIONAL)
        message(WARNING "ovengine_use_shift_jis(${target}): this compiler keeps string literals UTF-8; "
                        "the target's Japanese texts will not be Shift-JIS")
        return()
    elseif(NOT OVENGINE_SHIFT_JIS_WORKS)
        message(FATAL_ERROR "ovengine_use_shift_jis(${target}): the compiler cannot compile string literals to "
                            "Shift-JIS (-fexec-charset=CP932 needs GCC); convert texts at run time with "
                            "ovSystem::Utf8ToSjis instead")
    endif()
    target_compile_options(${target} PRIVATE -fexec-charset=CP932)
endfunction()
