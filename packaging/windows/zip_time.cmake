# Read by cpack before it packs the Windows ZIP: the entries are stamped with SOURCE_DATE_EPOCH,
# which this sets to what packaging/source_date_epoch.sh prints (the builder's own
# SOURCE_DATE_EPOCH where one is set, else the time of the newest release in CHANGELOG.md), so
# that the same sources give the same ZIP, byte for byte, whenever it is made. A ZIP entry holds
# a local DOS time, which the time zone would change: it is written as in UTC, wherever it is made.
set(ENV{TZ} "UTC")
find_program(hashspread_bash bash)
if(hashspread_bash)
  execute_process(
    COMMAND "${hashspread_bash}" "${CPACK_HASHSPREAD_SOURCE}/packaging/source_date_epoch.sh"
            "${CPACK_HASHSPREAD_SOURCE}"
    OUTPUT_VARIABLE hashspread_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE hashspread_epoch_status)
endif()
if(hashspread_bash AND hashspread_epoch_status EQUAL 0)
  set(ENV{SOURCE_DATE_EPOCH} "${hashspread_epoch}")
else()
  message(WARNING "The ZIP's entries keep the times of their files: no bash to run "
                  "packaging/source_date_epoch.sh, or it failed.")
endif()
