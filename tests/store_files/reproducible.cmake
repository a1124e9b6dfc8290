# cmake -DGENERATOR=... -DEMBEDDED=... -DWORK=... -P reproducible.cmake
# Runs the template generator twice and compares both outputs with each other and with the template
# the build embedded: the same inputs must give the same bytes.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(_n 1 2)
  execute_process(COMMAND ${GENERATOR} ${WORK}/t${_n}.fdb RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "diary-template failed (${_rc})")
  endif()
endforeach()
foreach(_other ${WORK}/t2.fdb ${EMBEDDED})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/t1.fdb ${_other} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${WORK}/t1.fdb and ${_other} differ")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
