# Static checks of the Windows module: machine type, the three exports with
# main an alias, imports from Windows' own libraries only, the "DATA"
# resources (the four panel images and their 2x variants), and no
# timestamps. They need no Windows to run.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(brumhold_pe_machine x86-64)
else()
  set(brumhold_pe_machine i386)
endif()
find_program(BRUMHOLD_PE_OBJDUMP NAMES ${CMAKE_OBJDUMP} ${BRUMHOLD_MINGW_TRIPLE}-objdump objdump REQUIRED)
add_test(NAME module_exports
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_pe_module.sh ${BRUMHOLD_PE_OBJDUMP} ${brumhold_pe_machine}
                 $<TARGET_FILE:brumhold>)
set_tests_properties(module_exports PROPERTIES LABELS module)

# The VST 3 bundle's binary, checked the same way (tests/vst3).
if(TARGET brumhold_vst3)
  add_test(NAME vst3_binary COMMAND ${CMAKE_CURRENT_LIST_DIR}/../vst3/check_vst3_binary.sh ${BRUMHOLD_VST3_BUNDLE}
                                    ${BRUMHOLD_VST3_ARCH} ${BRUMHOLD_PE_OBJDUMP})
  set_tests_properties(vst3_binary PROPERTIES LABELS format)
endif()
