# Fails the build unless CHM names a non-empty compiled help file (it starts with the "ITSF" signature).
file(SIZE "${CHM}" size)
file(READ "${CHM}" signature LIMIT 4 HEX)
if(size EQUAL 0 OR NOT signature STREQUAL "49545346")
    message(FATAL_ERROR "${CHM} is not a compiled help file")
endif()
