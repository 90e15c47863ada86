# Precompiled headers: almost every source file of ours reaches the JSON library through the reflection headers,
# and parsing it is about half of what compiling one of them costs (more under the sanitizers). Each target
# parses these headers once instead.
option(BRAMBLIX_PCH "Precompile the common library headers" ON)

function(bramblix_precompile target)
  if(NOT BRAMBLIX_PCH)
    return()
  endif()
  set(headers <nlohmann/json.hpp> <algorithm> <functional> <memory> <string> <unordered_map> <vector>)
  if(ARGN)
    list(APPEND headers ${ARGN})
  endif()
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
  # Precompiled, the standard headers lose their standing as system headers for GCC's optimiser warnings, and GCC 12
  # then reports its known false overflows inside std::string concatenation at -O2 (the family of -Wrestrict, off
  # for all builds). Only optimised builds see them; the sanitizer build keeps both warnings.
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds>)
endfunction()
