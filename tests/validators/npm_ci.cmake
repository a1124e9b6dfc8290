# Installs the reference readers into MODULES with `npm ci` from this folder's package.json and
# package-lock.json, unless that install is already up to date. Run by CTest before the comparisons.
#   cmake -DNPM=npm -DSOURCE=<this folder> -DMODULES=<folder> -P npm_ci.cmake
set(_stamp ${MODULES}/node_modules/.package-lock.json)
if(EXISTS ${_stamp} AND NOT ${SOURCE}/package-lock.json IS_NEWER_THAN ${_stamp})
  return()
endif()
file(MAKE_DIRECTORY ${MODULES})
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${MODULES})
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts --prefix ${MODULES} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "npm ci failed (${_rc}): the reference readers are missing")
endif()
