# Warnings for the project's own targets (not for third-party headers). No -Wnull-dereference: at -O2 it
# fires inside inlined Boost.Asio code, where we cannot act on it.
function(vantrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wconversion -Wno-sign-conversion
    -Wimplicit-fallthrough)
endfunction()
