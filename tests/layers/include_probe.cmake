# include_probe.cmake -- compiles a file that includes OWN and then ABOVE with
# the include path a library passes on (INCLUDES); passes when OWN is found and
# ABOVE is not.
set(flags)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
file(WRITE ${SOURCE} "#include \"${OWN}\"\n#include \"${ABOVE}\"\n")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${SOURCE}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(FIND "${output}" "${OWN}: No such file" own_missing)
string(FIND "${output}" "${ABOVE}: No such file" above_missing)
if(NOT own_missing EQUAL -1 OR result EQUAL 0 OR above_missing EQUAL -1)
  message(FATAL_ERROR "expected ${OWN} to be found and ${ABOVE} not:\n${output}")
endif()
