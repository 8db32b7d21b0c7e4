# Run by CPack before it packages (CPACK_PRE_BUILD_SCRIPTS) where the build cannot make a
# correct package: it stops with the reason the build gave.
message(FATAL_ERROR "no package made: ${CPACK_HASHSPREAD_REFUSAL}")
