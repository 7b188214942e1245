# no_drawing_code.cmake -- fails when PROGRAM holds a routine of the graphics
# library or of the graphics-mode dialogs (read with NM).
set(drawing EnterGraphicsMode LeaveGraphicsMode FillPolygon SetDrawColor PutPixel LineTo DrawText
            SelectFont MsgWrite InputText)
execute_process(COMMAND ${NM} -C ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE symbols ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} ${PROGRAM}: ${error}")
endif()
# the list chooser is there: the symbols were read
if(NOT symbols MATCHES "[ \t]ChooseFromList\\(")
  message(FATAL_ERROR "ChooseFromList not found in ${PROGRAM}")
endif()
foreach(name ${drawing})
  if(symbols MATCHES "[ \t]${name}\\(")
    message(SEND_ERROR "${PROGRAM} holds the drawing routine ${name}")
  endif()
endforeach()
