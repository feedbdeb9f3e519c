# Static checks of the Windows CLAP plug-in (tests/clap/check_pe_clap.sh);
# they need no Windows to run. The machine type and objdump come from the
# module's checks (tests/module/pe_checks.cmake), included first.
add_test(NAME clap_module_exports
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_pe_clap.sh ${BRUMHOLD_PE_OBJDUMP} ${brumhold_pe_machine}
                 $<TARGET_FILE:brumhold_clap>)
set_tests_properties(clap_module_exports PROPERTIES LABELS format)
